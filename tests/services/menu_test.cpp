// Menus as a page builds them: accelerators, the item tree, and the menu service's commands.

#include <gtest/gtest.h>

#include "service_call.hpp"
#include "services/menu/accelerator.hpp"
#include "services/menu/menu_model.hpp"
#include "services/menu/menu_system.hpp"

namespace {

using deskview::services::MenuKind;
using deskview::services::MenuNode;

TEST(Accelerator, ParsesToGtkNotation) {
  // Modifiers come out in a fixed order whatever the input order, for example Shift before Super.
  // Names are matched regardless of case, and CmdOrCtrl maps to Control. A final + or / is the key
  // itself and is written by its name.
  const std::pair<const char*, const char*> cases[] = {
      {"Ctrl+S", "<Control>s"},     {"CmdOrCtrl+Shift+z", "<Control><Shift>z"},
      {"alt+F4", "<Alt>F4"},        {"Super+Shift+PageDown", "<Shift><Super>Page_Down"},
      {"Ctrl++", "<Control>plus"},  {"+", "plus"},
      {"Ctrl+/", "<Control>slash"}, {"F24", "F24"},
  };
  for (const auto& [text, gtk] : cases) {
    auto parsed = deskview::services::parse_accelerator(text);
    ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error();
    EXPECT_EQ(parsed.value().gtk_text(), gtk) << text;
  }
}

TEST(Accelerator, RefusesWhatNamesNoKey) {
  // Only the last part is the key, so in Ctrl+S+X the S is read as a modifier and refused, and a
  // lone Ctrl is read as a key. Function keys run from F1 to F24.
  const std::pair<const char*, const char*> cases[] = {
      {"", "the accelerator is empty"},
      {"Ctrl+", "the accelerator \"Ctrl+\" has an empty part"},
      {"Ctrl", "the accelerator \"Ctrl\" names no key the desktop knows: \"Ctrl\""},
      {"Hyper+S", "the accelerator \"Hyper+S\" has an unknown modifier \"Hyper\""},
      {"Ctrl+F25", "the accelerator \"Ctrl+F25\" names no key the desktop knows: \"F25\""},
      {"Ctrl+F0", "the accelerator \"Ctrl+F0\" names no key the desktop knows: \"F0\""},
      {"Ctrl+S+X", "the accelerator \"Ctrl+S+X\" has an unknown modifier \"S\""},
  };
  for (const auto& [text, message] : cases)
    EXPECT_EQ(deskview::services::parse_accelerator(text).error(), message) << text;
}

TEST(MenuNode, InsertKeepsTheTreeATree) {
  auto menu = std::make_shared<MenuNode>(MenuKind::menu);
  auto outer = std::make_shared<MenuNode>(MenuKind::submenu);
  auto inner = std::make_shared<MenuNode>(MenuKind::submenu);
  auto item = std::make_shared<MenuNode>(MenuKind::item);
  item->id = "deep";
  // Builds menu, outer, inner, item from the bottom up, filling each child before its parent joins
  // the level above.
  ASSERT_TRUE(outer->insert(0, {inner}).ok());
  ASSERT_TRUE(inner->insert(0, {item}).ok());
  ASSERT_TRUE(menu->insert(0, {outer}).ok());

  // inner already sits under outer, so putting outer into inner would make a cycle. Putting a node
  // into itself gets the same refusal.
  EXPECT_EQ(inner->insert(0, {outer}).error(), "a submenu cannot be an item of itself");
  EXPECT_EQ(inner->insert(0, {inner}).error(), "a submenu cannot be an item of itself");
  // A Menu can only be the top of a tree, never an item.
  EXPECT_EQ(outer->insert(0, {menu}).error(), "a Menu cannot be an item of another menu");
  EXPECT_EQ(item->insert(0, {inner}).error(), "a MenuItem holds no items");
  // A position may equal the item count, which appends, but may not exceed it. outer holds 1 item,
  // so 2 is past the end.
  EXPECT_EQ(outer->insert(2, {item}).error(), "position 2 is past the end of the 1 items");
  EXPECT_EQ(outer->items().size(), 1u);  // nothing changed by a refused insert

  // draws is true for the node itself and for anything reachable below it, and false for nodes
  // above it or outside it.
  EXPECT_TRUE(menu->draws(*item));
  EXPECT_TRUE(menu->draws(*menu));
  EXPECT_FALSE(inner->draws(*outer));
  EXPECT_FALSE(menu->draws(MenuNode(MenuKind::item)));
  // find searches the whole tree below the node for an item's id.
  EXPECT_EQ(menu->find("deep"), item);
  EXPECT_EQ(menu->find("nothing"), nullptr);
  // An out-of-range index gives null. A valid one returns the removed node, and removing that node
  // again by reference then fails.
  EXPECT_EQ(inner->remove_at(1), nullptr);
  EXPECT_EQ(inner->remove_at(0), item);
  EXPECT_FALSE(inner->remove(*item).ok());
}

std::shared_ptr<MenuNode> submenu() {
  return std::make_shared<MenuNode>(MenuKind::submenu);
}

// Submenus nested `levels` deep above `bottom`, outermost first: each holds the next one.
std::vector<std::shared_ptr<MenuNode>> chain(std::size_t levels,
                                             std::shared_ptr<MenuNode> bottom = submenu()) {
  // Each new outer submenu wraps the current front and is put in front of it. So nodes[0] is the
  // outermost and nodes.back() is the bottom, with `levels` entries in all.
  std::vector<std::shared_ptr<MenuNode>> nodes{std::move(bottom)};
  while (nodes.size() < levels) {
    auto outer = submenu();
    EXPECT_TRUE(outer->insert(0, {nodes.front()}).ok()) << nodes.size();
    nodes.insert(nodes.begin(), outer);
  }
  return nodes;
}

const std::string too_deep = "menus cannot be nested deeper than 64 levels";

TEST(MenuNode, DepthIsBoundedFromEveryMenuAbove) {
  // The bottom sits in a shallow menu first and then at the end of a deep chain: the deepest
  // way down from any holder counts, not the first.
  auto bottom = submenu();
  auto shallow = std::make_shared<MenuNode>(MenuKind::menu);
  ASSERT_TRUE(shallow->insert(0, {bottom}).ok());
  // bottom sits one level under shallow and at the foot of a 63-submenu chain. The Menu put on top
  // makes 64 levels.
  auto nodes = chain(63, bottom);
  auto menu = std::make_shared<MenuNode>(MenuKind::menu);
  ASSERT_TRUE(menu->insert(0, {nodes.front()}).ok());
  EXPECT_EQ(menu->levels(), 64u);

  // Another 64-submenu chain under menu would reach 65 levels.
  EXPECT_EQ(menu->insert(1, {chain(64).front()}).error(), too_deep);
  // Under menu, bottom is already at level 64, so a submenu below it is refused. Under shallow the
  // same submenu would sit only three levels deep.
  EXPECT_EQ(bottom->insert(0, {submenu()}).error(), too_deep);
  // A plain item adds no level, so it fits.
  EXPECT_TRUE(bottom->insert(0, {std::make_shared<MenuNode>(MenuKind::item)}).ok());
  // shallow over a 63-submenu chain makes 64 levels, exactly the bound; over a 64-submenu chain it
  // would make 65.
  EXPECT_TRUE(shallow->insert(0, {chain(63).front()}).ok());
  EXPECT_EQ(shallow->insert(0, {chain(64).front()}).error(), too_deep);

  // Taking the bottom out makes room for a level above the chain.
  EXPECT_EQ(nodes[61]->remove_at(0), bottom);
  // Without bottom, the chain is 62 submenus deep.
  EXPECT_EQ(nodes.front()->levels(), 62u);
  auto outer = submenu();
  // outer makes 63 levels, and the Menu above it makes 64, which now fits.
  ASSERT_TRUE(outer->insert(0, {nodes.front()}).ok());
  EXPECT_TRUE(std::make_shared<MenuNode>(MenuKind::menu)->insert(0, {outer}).ok());
}

// `levels` submenus, each holding the one below twice, above `bottom`: the outermost draws
// 2^levels - 2 items plus 2^(levels-1) times what the bottom draws.
std::shared_ptr<MenuNode> doubled(int levels, std::shared_ptr<MenuNode> bottom = submenu()) {
  auto node = std::move(bottom);
  // Starts from bottom as level 1 and wraps it levels - 1 times, each new submenu holding the same
  // node twice. For example, doubled(2) over an empty bottom draws 2 items, which is 2^2 - 2.
  for (int level = 2; level <= levels; ++level) {
    auto outer = submenu();
    EXPECT_TRUE(outer->insert(0, {node, node}).ok()) << level;
    node = outer;
  }
  return node;
}

const std::string too_many = "menus cannot hold more than 10000 items";

TEST(MenuNode, SharedSubmenusAreWalkedOnce) {
  // 13 levels that each hold the one below twice, then single levels up to 64: 2^12 ways
  // down to the bottom, 8,241 items drawn.
  auto node = doubled(13);
  for (int level = 14; level <= 64; ++level) {
    auto outer = submenu();
    ASSERT_TRUE(outer->insert(0, {node}).ok());
    node = outer;
  }
  // That is 8190 from the doubled part plus one for each of the 51 single levels from 14 to 64.
  EXPECT_EQ(node->drawn_items(), 8190u + 51u);
  // There are 2^12 paths to the bottom. This search, which is expected to walk each shared submenu
  // once, must still finish and find nothing.
  EXPECT_EQ(node->find("nothing"), nullptr);
  // Following the last item down leads to the bottom submenu, 64 levels below node.
  auto bottom = node;
  while (!bottom->items().empty()) bottom = bottom->items().back();
  // node already contains bottom, so putting node under bottom gets the self-item refusal.
  EXPECT_EQ(bottom->insert(0, {node}).error(), "a submenu cannot be an item of itself");
  // bottom is at level 64, so any submenu under it would be the 65th.
  EXPECT_EQ(bottom->insert(0, {submenu()}).error(), too_deep);
}

TEST(MenuNode, DrawnItemsAreBoundedHoweverTheyAreShared) {
  // Sharing doubles what is drawn at every level: refused once past the bound, at once,
  // however many levels a page goes on to try.
  auto node = submenu();
  // Each round wraps node twice in a new submenu. A node of k levels draws 2^k - 2 items, so 13
  // levels draw 8190 and a 14th level would draw 16382. The first insert of that round still fits
  // at 8191, and the second is refused.
  int levels = 1;
  for (; levels < 40; ++levels) {
    auto outer = submenu();
    auto put = outer->insert(0, {node});
    if (put.ok()) put = outer->insert(1, {node});
    if (!put.ok()) {
      EXPECT_EQ(put.error(), too_many);
      EXPECT_EQ(outer->items().size(), 1u);  // the refused one changed nothing
      break;
    }
    node = outer;
  }
  // The loop stops in the round that tries to build the 14th level, so the count it holds is 13.
  EXPECT_EQ(levels, 13);
  EXPECT_EQ(node->drawn_items(), 8190u);

  // Growth deep below counts in every menu above, once per way down.
  auto bottom = node;
  while (!bottom->items().empty()) bottom = bottom->items().front();
  // bottom, reached by following the first item at each level, is reachable from node by 2^12
  // paths. The Menu wrapping node adds one item, node itself, giving 8191.
  auto menu = std::make_shared<MenuNode>(MenuKind::menu);
  ASSERT_TRUE(menu->insert(0, {node}).ok());
  EXPECT_EQ(menu->drawn_items(), 8191u);
  auto item = std::make_shared<MenuNode>(MenuKind::item);
  // The new item would count once per path from the menu, taking it to 8191 + 4096 = 12287.
  EXPECT_EQ(bottom->insert(0, {item}).error(), too_many);  // 2^12 more
  EXPECT_TRUE(bottom->items().empty());
  // The refused insert left every count as it was.
  EXPECT_EQ(node->drawn_items(), 8190u);

  // Taking a shared submenu out gives its room back, everywhere above.
  auto half = node->remove_at(0);
  EXPECT_EQ(node->drawn_items(), 4095u);
  EXPECT_EQ(menu->drawn_items(), 4096u);
  // bottom now has 2^11 paths from the menu, so one item adds 2048 to the menu's 4096.
  EXPECT_TRUE(bottom->insert(0, {item}).ok());  // 2^11 more
  EXPECT_EQ(menu->drawn_items(), 4096u + 2048u);
  // half has its own 2^11 paths to bottom, so it also draws the new item 2048 times.
  EXPECT_EQ(half->drawn_items(), 4094u + 2048u);
}

TEST(MenuNode, FlatItemsAreBounded) {
  auto item = std::make_shared<MenuNode>(MenuKind::item);
  struct Case {
    const char* what;
    std::size_t before, added;
    bool fits;
  };
  // The bound is on the total, however it is reached. 10000 at once fits, but 10001 at once or
  // 10000 plus 1 does not.
  const Case cases[] = {
      {"10,000 in one call", 0, 10000, true},      {"10,001 in one call", 0, 10001, false},
      {"one more than 10,000", 10000, 1, false},   {"100,000 in one call", 0, 100000, false},
      {"100,000 onto 9,999", 9999, 100000, false},
  };
  for (const Case& c : cases) {
    auto menu = std::make_shared<MenuNode>(MenuKind::menu);
    // The same item node is repeated; an insert that lists one item many times is accepted here.
    ASSERT_TRUE(menu->insert(0, std::vector(c.before, item)).ok()) << c.what;
    auto put = menu->insert(0, std::vector(c.added, item));
    EXPECT_EQ(put.ok(), c.fits) << c.what;
    if (!c.fits) {
      EXPECT_EQ(put.error(), too_many) << c.what;
    }
    // A refused insert adds none of its items.
    EXPECT_EQ(menu->drawn_items(), c.before + (c.fits ? c.added : 0)) << c.what;
  }
}

// Records what the service asked of the desktop.
class FakeMenus : public deskview::services::MenuSystem {
 public:
  // Only the window labelled main exists, so any other label leads to the not-found error.
  bool has_window(std::string_view label) const override { return label == "main"; }
  deskview::Result<void> set_window_menu(std::string_view,
                                         std::shared_ptr<MenuNode> menu) override {
    window_menu = std::move(menu);
    return {};
  }
  deskview::Result<void> popup(std::string_view, std::shared_ptr<MenuNode>,
                               std::optional<deskview::services::PhysicalPoint> at) override {
    // Keeps the point the service passed on, after any clamping, for the tests to read.
    popped_at = at;
    return {};
  }
  // Counts redraw requests, so a test can see which changes asked for one.
  void refresh(const MenuNode&) override { ++refreshes; }

  std::shared_ptr<MenuNode> window_menu;
  std::optional<deskview::services::PhysicalPoint> popped_at;
  int refreshes = 0;
};

class MenuService : public testing::Test {
 protected:
  MenuService()
      : menus(deskview::services::make_menu_service([this](const deskview::App&) {
          auto fake = std::make_unique<FakeMenus>();
          desktop = fake.get();
          return fake;
        })) {}

  // Creates a menu resource of the given kind and returns its rid as JSON text for splicing into
  // later args.
  std::string make(const std::string& kind, const std::string& options) {
    auto made = menus.call("new", R"({"kind":")" + kind + R"(","options":)" + options + "}");
    EXPECT_TRUE(made.ok) << made.error();
    return made.value["rid"].dump();
  }

  FakeMenus* desktop = nullptr;
  test::ServiceHarness menus;
};

TEST_F(MenuService, BuildsAndChangesMenus) {
  const std::string save =
      make("MenuItem", R"({"id":"save","text":"Save","accelerator":"Ctrl+S"})");
  const std::string tick = make("Check", R"({"text":"Tick","checked":true})");
  const std::string file = make("Submenu", R"({"text":"File","items":[)" + save + "]}");
  const std::string bar = make("Menu", R"({"items":[)" + file + "]}");

  // get searches below bar for the id and answers with the found node's rid, id and kind.
  EXPECT_EQ(menus.call("get", R"({"rid":)" + bar + R"(,"id":"save"})").value,
            (deskview::Json{{"rid", std::stoi(save)}, {"id", "save"}, {"kind", "MenuItem"}}));
  // An item without an id of its own carries its resource id as text.
  EXPECT_EQ(
      menus.call("insert", R"({"rid":)" + file + R"(,"items":)" + tick + R"(,"position":0})").value,
      nullptr);
  EXPECT_EQ(menus.call("items", R"({"rid":)" + file + "}").value[0]["id"], tick);
  // The insert into file asked the desktop for one redraw.
  EXPECT_EQ(desktop->refreshes, 1);

  EXPECT_EQ(menus.call("is_checked", R"({"rid":)" + tick + "}").value, true);
  EXPECT_TRUE(menus.call("set_checked", R"({"rid":)" + tick + R"(,"checked":false})").ok);
  EXPECT_EQ(menus.call("is_checked", R"({"rid":)" + tick + "}").value, false);
  EXPECT_TRUE(menus.call("set_text", R"({"rid":)" + save + R"(,"text":"Save As"})").ok);
  EXPECT_EQ(menus.call("text", R"({"rid":)" + save + "}").value, "Save As");
  EXPECT_EQ(
      menus.call("set_accelerator", R"({"rid":)" + save + R"(,"accelerator":"Ctrl+"})").error(),
      "invalid args `accelerator` for command `set_accelerator`: the accelerator \"Ctrl+\" "
      "has an empty part");
  EXPECT_EQ(menus.call("is_checked", R"({"rid":)" + save + "}").error(),
            "only a Check item has a checked state");
  // set_checked and set_text added one redraw each, giving 1 + 2 = 3.
  EXPECT_EQ(desktop->refreshes, 3);  // a refused change draws nothing again

  EXPECT_TRUE(menus.call("set_as_window_menu", R"({"rid":)" + bar + "}").ok);
  // The desktop received the very node that bar names.
  EXPECT_EQ(desktop->window_menu->rid, std::stoul(bar));
  EXPECT_EQ(menus.call("set_as_window_menu", R"({"rid":)" + file + "}").error(),
            "invalid args `rid` for command `set_as_window_menu`: a window menu must be a Menu, "
            "not a Submenu");
  // The window must be one that FakeMenus knows, and it knows only main.
  EXPECT_EQ(menus.call("popup", R"({"rid":)" + file + R"(,"window":"other"})").error(),
            "window \"other\" not found");
  // With no window named the call succeeds, and the point reaches the desktop unchanged.
  EXPECT_TRUE(menus.call("popup", R"({"rid":)" + file + R"(,"at":{"x":10,"y":20}})").ok);
  EXPECT_EQ(desktop->popped_at->y, 20);
}

TEST_F(MenuService, RefusesMenusTooDeep) {
  std::string inner = make("Submenu", "{}");
  // Builds a chain of 64 nested Submenus through the service, so inner is 64 levels deep on its
  // own.
  for (int level = 2; level <= 64; ++level) inner = make("Submenu", R"({"items":[)" + inner + "]}");
  const std::string menu = make("Menu", "{}");
  // Placing inner under a Menu would make 65 levels, so new, append and insert must all refuse.
  const auto refused = {
      menus.call("new", R"({"kind":"Menu","options":{"items":[)" + inner + "]}}"),
      menus.call("append", R"({"rid":)" + menu + R"(,"items":)" + inner + "}"),
      menus.call("insert", R"({"rid":)" + menu + R"(,"items":[)" + inner + R"(],"position":0})"),
  };
  for (const auto& answer : refused) EXPECT_EQ(answer.error(), too_deep);
  // The refused append and insert left menu empty.
  EXPECT_EQ(menus.call("items", R"({"rid":)" + menu + "}").value, deskview::Json::array());
  // Wrapping inner in a Submenu would also make 65 levels.
  EXPECT_EQ(menus.call("new", R"({"kind":"Submenu","options":{"items":[)" + inner + "]}}").error(),
            too_deep);
  // get on a node that lacks the id answers null rather than an error.
  EXPECT_EQ(menus.call("get", R"({"rid":)" + inner + R"(,"id":"missing"})").value, nullptr);
}

TEST_F(MenuService, EveryWayOfListingASubmenuCountsEachTime) {
  const std::string item = make("MenuItem", "{}");
  // Builds a JSON array that names rid the given number of times.
  auto repeated = [](const std::string& rid, int times) {
    std::string list = "[" + rid;
    for (int i = 1; i < times; ++i) list += "," + rid;
    return list + "]";
  };
  // 5000 copies of one item, so half draws 5000.
  const std::string half = make("Submenu", R"({"items":)" + repeated(item, 5000) + "}");
  const std::string menu = make("Menu", R"({"items":[)" + half + "]}");
  const std::string empty = make("Menu", "{}");
  const std::string twice = repeated(half, 2);  // 10,002 items
  // Listing half twice counts 2 x 5001 = 10002, whether through new, append, prepend or insert.
  // Appending half to menu, which already draws 5001, reaches the same total. Prepending 100000
  // items goes far past the bound.
  const std::pair<const char*, std::string> refused[] = {
      {"new", R"({"kind":"Menu","options":{"items":)" + twice + "}}"},
      {"new", R"({"kind":"Submenu","options":{"items":)" + twice + "}}"},
      {"append", R"({"rid":)" + empty + R"(,"items":)" + twice + "}"},
      {"prepend", R"({"rid":)" + empty + R"(,"items":)" + twice + "}"},
      {"insert", R"({"rid":)" + empty + R"(,"position":0,"items":)" + twice + "}"},
      {"append", R"({"rid":)" + menu + R"(,"items":)" + half + "}"},  // once more, later
      {"prepend", R"({"rid":)" + menu + R"(,"items":)" + repeated(item, 100000) + "}"},
  };
  for (const auto& [command, args] : refused)
    EXPECT_EQ(menus.call(command, args).error(), too_many) << command << " " << args.size();
  // Every refused call left its target as it was.
  EXPECT_EQ(menus.call("items", R"({"rid":)" + empty + "}").value.size(), 0u);
  EXPECT_EQ(menus.call("items", R"({"rid":)" + menu + "}").value.size(), 1u);
  EXPECT_TRUE(menus.call("set_as_window_menu", R"({"rid":)" + menu + "}").ok);
  // The window menu draws half's 5000 items plus half itself.
  EXPECT_EQ(desktop->window_menu->drawn_items(), 5001u);
}

TEST_F(MenuService, PopupPointsFarOutsideAnyScreenAreClamped) {
  const std::string menu = make("Menu", "{}");
  // reach is 2^24 = 16777216. Points beyond it in either direction clamp to plus or minus reach,
  // while ordinary values, fractions included, pass unchanged. Values written as huge integers
  // must clamp just like huge floating ones.
  const double reach = 1 << 24;
  const std::pair<const char*, double> cases[] = {
      {"10.5", 10.5},
      {"-300", -300},
      {"2147483648", reach},
      {"1e308", reach},
      {"-1e308", -reach},
      {"1e19", reach},
      {"18446744073709551615", reach},
      {"-9223372036854775808", -reach},
  };
  for (const auto& [at, expected] : cases) {
    // Cleared so that a point left over from an earlier case cannot pass.
    desktop->popped_at.reset();
    ASSERT_TRUE(
        menus.call("popup", R"({"rid":)" + menu + R"(,"at":{"x":)" + at + R"(,"y":)" + at + "}}")
            .ok)
        << at;
    ASSERT_TRUE(desktop->popped_at) << at;
    EXPECT_EQ(desktop->popped_at->x, expected) << at;
    EXPECT_EQ(desktop->popped_at->y, expected) << at;
  }
}

TEST_F(MenuService, DefaultMenuAndMacOnlyCommands) {
  auto made = menus.call("create_default", "{}");
  ASSERT_TRUE(made.ok);
  // create_default answers an object holding the new Menu's rid, and that Menu holds four
  // Submenus.
  auto submenus = menus.call("items", R"({"rid":)" + made.value["rid"].dump() + "}").value;
  ASSERT_EQ(submenus.size(), 4u);
  std::vector<std::string> texts;
  for (const auto& submenu : submenus)
    texts.push_back(menus.call("text", R"({"rid":)" + submenu["rid"].dump() + "}").value);
  EXPECT_EQ(texts, (std::vector<std::string>{"File", "Edit", "View", "Window"}));

  // These commands are handled but refused with a macOS-only message. set_as_tray_menu is
  // different: the service does not handle it at all.
  for (const char* command :
       {"set_as_app_menu", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
    auto answer = menus.call(command, "{}");
    EXPECT_TRUE(answer.handled);
    EXPECT_EQ(answer.error(),
              std::string(command) + " is not available on this platform: it is macOS only");
  }
  EXPECT_FALSE(menus.call("set_as_tray_menu", "{}").handled);
  EXPECT_EQ(menus.call("new", R"({"kind":"Predefined","options":{"item":"Explode"}})").error(),
            "invalid args `item` for command `new`: unknown predefined item \"Explode\"");
  // An unknown rid gets a message naming both kinds the service looks for.
  EXPECT_EQ(menus.call("text", R"({"rid":999})").error(),
            "no menu or menu item with the resource id 999");
}

}  // namespace
