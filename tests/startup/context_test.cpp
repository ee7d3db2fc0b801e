// The application context as the program receives it.

#include <gtest/gtest.h>

#include <algorithm>

#include "build_app_context.hpp"

namespace {

// All tests in the suite share one context, built from an empty set of embedded files when the
// suite starts and deleted after its last test.
class Context : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    context_ = new deskview::AppContext(
        veska::build_app_context(std::make_unique<deskview::EmbeddedFiles>()));
  }
  static void TearDownTestSuite() { delete context_; }
  static deskview::AppContext* context_;
};

// A static data member declared in the class still needs this one definition outside it.
deskview::AppContext* Context::context_ = nullptr;

TEST_F(Context, HasOneMainWindowProfile) {
  const auto& windows = context_->config.app.windows;
  // ASSERT ends the test on a wrong count, before front() could be called on an empty list.
  ASSERT_EQ(windows.size(), 1u);
  const deskview::WindowProfile& main = windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_TRUE(main.create);
  EXPECT_EQ(main.url.kind, deskview::WebviewUrl::Kind::app);
  EXPECT_EQ(main.url.value, "index.html");
  EXPECT_EQ(main.title, "VESKA");
  EXPECT_EQ(main.width, 1400);
  EXPECT_EQ(main.height, 900);
  EXPECT_EQ(main.min_width, 375);
  EXPECT_EQ(main.min_height, 600);
  EXPECT_FALSE(main.max_width.has_value());
  EXPECT_FALSE(main.max_height.has_value());
  // These window flags are expected on and the next group off; grouping them lets each be checked
  // in one loop.
  for (bool flag : {main.resizable, main.maximizable, main.minimizable, main.closable,
                    main.decorations, main.visible, main.focus})
    EXPECT_TRUE(flag);
  for (bool flag : {main.center, main.fullscreen, main.maximized, main.always_on_top,
                    main.skip_taskbar, main.transparent, main.incognito})
    EXPECT_FALSE(flag);
  EXPECT_FALSE(main.data_directory.has_value());
}

TEST_F(Context, IdentityAndPackage) {
  const auto& config = context_->config;
  EXPECT_EQ(config.product_name, "VESKA");
  EXPECT_EQ(config.version, "0.1.0");
  // Four lower-case labels, the last one "app".
  EXPECT_EQ(config.identifier, "ai.veska.desktop.app");
  // Three dots mean exactly four labels.
  EXPECT_EQ(std::count(config.identifier.begin(), config.identifier.end(), '.'), 3);

  const auto& package = context_->package;
  EXPECT_EQ(package.name, "VESKA");
  EXPECT_EQ(package.version.major, 0u);
  EXPECT_EQ(package.version.minor, 1u);
  EXPECT_EQ(package.version.patch, 0u);
  EXPECT_EQ(package.version.pre, "");
  EXPECT_EQ(package.version.build, "");
  EXPECT_EQ(package.authors, "");
  EXPECT_EQ(package.description, "VESKA \xE2\x80\x94 Assistente IA para desktop e mobile");
  // The escape is three UTF-8 bytes for a single character, so size() counts 45 bytes for 43
  // characters.
  EXPECT_EQ(package.description.size(), 45u);
  EXPECT_EQ(package.package_name, "veska-workspace");
}

TEST_F(Context, ContentAddressesAreParsed) {
  const auto& build = context_->config.build;
  ASSERT_TRUE(build.dev_url.has_value());
  EXPECT_EQ(build.dev_url->scheme, "http");
  EXPECT_EQ(build.dev_url->host, "localhost");
  EXPECT_EQ(build.dev_url->port, 3000);
  EXPECT_EQ(build.dev_url->path, "/");
  ASSERT_TRUE(build.frontend_dist.has_value());
  EXPECT_EQ(build.frontend_dist->scheme, "https");
  EXPECT_EQ(build.frontend_dist->path, "/");
  // The https address gives no explicit port, so port stays empty instead of taking a default.
  EXPECT_FALSE(build.frontend_dist->port.has_value());
}

TEST_F(Context, SecurityBundleAndPluginSettings) {
  const auto& config = context_->config;
  EXPECT_EQ(config.app.security.pattern, "brownfield");
  EXPECT_FALSE(config.app.security.csp.has_value());
  EXPECT_FALSE(config.app.security.freeze_prototype);
  EXPECT_TRUE(config.app.security.capabilities.empty());
  EXPECT_FALSE(config.app.with_global_api);
  EXPECT_FALSE(config.app.tray_icon.has_value());

  EXPECT_TRUE(config.bundle.active);
  EXPECT_EQ(config.bundle.targets, "all");
  EXPECT_EQ(config.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                          "icons/128x128@2x.png", "icons/icon.icns",
                                                          "icons/icon.ico", "icons/icon.png"}));

  // ASSERT on the count first, because at() on a missing key would throw instead of failing
  // cleanly.
  ASSERT_EQ(config.plugins.size(), 2u);
  EXPECT_EQ(config.plugins.at("fs").dump(), R"({"requireLiteralLeadingDot":false})");
  EXPECT_EQ(config.plugins.at("notification").dump(), R"({"registerActionTypes":[]})");
}

TEST_F(Context, WindowIconIsAnOpaqueLogo) {
  const auto& icon = context_->default_window_icon;
  EXPECT_EQ(icon.width, 256u);
  EXPECT_EQ(icon.height, 256u);
  // 256 by 256 pixels at 4 RGBA bytes each make 262144 bytes.
  ASSERT_EQ(icon.rgba.size(), 262144u);
  // The loop starts at index 3 and steps by 4, so it reads only the alpha byte of each pixel, and
  // i / 4 is that pixel's index.
  for (std::size_t i = 3; i < icon.rgba.size(); i += 4)
    ASSERT_EQ(icon.rgba[i], 255) << "pixel " << i / 4;
  EXPECT_FALSE(context_->app_icon.has_value());
}

TEST_F(Context, NothingEmbeddedAndTheGateIsThere) {
  ASSERT_NE(context_->assets, nullptr);
  // The context was built from empty embedded files, so the asset table exists but holds nothing.
  EXPECT_TRUE(context_->assets->files.empty());
  EXPECT_FALSE(context_->plugin_global_scripts.has_value());
  ASSERT_NE(context_->capabilities, nullptr);
  EXPECT_FALSE(context_->capabilities->app_commands_gated());
}

}  // namespace
