// The shell's assembly: each command group starts with its own settings, in order, and the
// first that cannot start stops the application from being built.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wired_app.hpp"

namespace {

// Records one initialize call: the group's name and the settings it was given.
struct Started {
  std::string name;
  deskview::Json settings;
};

// A fake command group. It logs each initialize call, can fail with a chosen message, and returns
// a fixed page script. When tracked, it also writes registration and destruction events tagged
// with its name plus script, which tells apart two groups that share a name.
class RecordingGroup : public deskview::Plugin {
 public:
  RecordingGroup(std::string name, std::vector<Started>& log, std::string script = {},
                 std::optional<std::string> failure = std::nullopt)
      : name_(std::move(name)),
        log_(log),
        script_(std::move(script)),
        failure_(std::move(failure)) {}
  std::string_view name() const override { return name_; }
  deskview::Result<void> initialize(const deskview::App&, const deskview::Json& settings) override {
    log_.push_back({name_, settings});
    // An error here is what makes wiring stop at this group, as the second test shows.
    if (failure_) return deskview::error(*failure_);
    return {};
  }
  ~RecordingGroup() override {
    // Only tracked groups record their end, so untracked ones in the failure test write nothing.
    if (events_) events_->push_back("dropped " + name_ + script_);
  }
  std::string page_script() const override { return script_; }
  deskview::Commands commands() override {
    // Commands are asked for when the bridge registers the group. The event proves each group,
    // duplicates included, was registered.
    if (events_) events_->push_back("registered " + name_ + script_);
    return {};
  }
  // Registration and end of life, into `events`.
  RecordingGroup& track(std::vector<std::string>& events) {
    events_ = &events;
    return *this;
  }

 private:
  std::string name_;
  // This is held by reference, so the log vector must outlive every group, including those the
  // bridge destroys later.
  std::vector<Started>& log_;
  std::string script_;
  std::optional<std::string> failure_;
  std::vector<std::string>* events_ = nullptr;
};

// Only fs and opener get settings entries. Groups without an entry are expected to receive a null
// Json, as the settings table below shows for both "event" groups.
deskview::AppContext context_with_settings() {
  deskview::AppContext context;
  context.config.plugins["fs"] = deskview::Json{{"scope", {"$HOME/**"}}};
  context.config.plugins["opener"] = deskview::Json{{"requireLiteralLeadingDot", true}};
  return context;
}

TEST(AppWiring, StartsEachGroupWithItsSettingsAndJoinsTheirPageScripts) {
  std::vector<Started> log;
  std::vector<std::string> events;
  std::vector<std::unique_ptr<deskview::Plugin>> groups;
  for (auto [name, script] : {std::pair{"event", ""},
                              {"fs", "a();"},
                              {"opener", "b();"},
                              // A later group of the same name takes the earlier one's place.
                              {"event", "c();"}}) {
    // The script is part of each event text: "event" with "" and "event" with "c();" give
    // "registered event" and "registered eventc();".
    auto group = std::make_unique<RecordingGroup>(name, log, script);
    group->track(events);
    groups.push_back(std::move(group));
  }

  auto wired = test::wire_fake_app(context_with_settings(), {}, std::move(groups));
  ASSERT_TRUE(wired) << wired.error();

  // All four groups start, the duplicate name included, in list order. So initialization happens
  // before the later group replaces the earlier one.
  ASSERT_EQ(log.size(), 4u);
  const char* names[] = {"event", "fs", "opener", "event"};
  const deskview::Json settings[] = {
      nullptr, {{"scope", {"$HOME/**"}}}, {{"requireLiteralLeadingDot", true}}, nullptr};
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].name, names[i]);
    EXPECT_EQ(log[i].settings, settings[i]) << names[i];
  }
  // Scripts are joined in order with no separator. The first "event" group has an empty script, so
  // it adds nothing.
  EXPECT_EQ(wired.value().page_scripts, "a();b();c();");
  // The bridge holds each group it registered, and lets go of the one whose name was taken.
  EXPECT_EQ(events, (std::vector<std::string>{"registered event", "registered fsa();",
                                              "registered openerb();", "registered eventc();",
                                              "dropped event"}));
  // Clearing first leaves only the events caused by destroying the bridge.
  events.clear();
  wired.value().bridge.reset();
  // The test does not fix the order in which the bridge drops its groups, so the events are sorted
  // before comparing.
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"dropped eventc();", "dropped fsa();",
                                              "dropped openerb();"}));
}

TEST(AppWiring, AGroupThatCannotStartStopsTheRest) {
  std::vector<Started> log;
  std::vector<std::unique_ptr<deskview::Plugin>> groups;
  groups.push_back(std::make_unique<RecordingGroup>("app", log));
  groups.push_back(std::make_unique<RecordingGroup>("fs", log, "", "the scope does not parse"));
  groups.push_back(std::make_unique<RecordingGroup>("opener", log));

  auto wired = test::wire_fake_app(context_with_settings(), {}, std::move(groups));
  ASSERT_FALSE(wired);
  EXPECT_EQ(wired.error(), "plugin fs failed to start: the scope does not parse");
  // The opener group never starts: initialization stops at the first failure, and that group's
  // name is in the error text.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log.back().name, "fs");
}

}  // namespace
