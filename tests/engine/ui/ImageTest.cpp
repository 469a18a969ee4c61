// Images and sprites without drawing: the fill amount's limits, sprites found by name
// (and the reasons when not), and sprite fields in files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

// Checks an image's fill amount and sprite field, and the sprites themselves, through values
// alone. The fixture puts one Image on a widget named "Icon" in a newly built stage, and the tests
// drive it by its setters or by reflected reads and writes of JSON. Refusals are checked twice
// over: by the returned result or the context's error count, and by the words of the logged line.
// The last test leaves the image aside and asks sprites directly for the area they would draw in.
class ImageTest : public UiTest::UiFixture {
protected:
    Engine::Image& image = Widget("Icon").AddComponent<Engine::Image>();
};

TEST_F(ImageTest, TheFillAmountStaysBetweenZeroAndOne) {
    const struct {
        float Set;
        // Compared exactly, so NaN has to come back as 0: it fails every ordered comparison and
        // could slip through a simple clamp.
        float Read;
    } cases[] = {{0.3f, 0.3f}, {0, 0}, {1, 1}, {-0.5f, 0}, {1.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set);
        image.SetFillAmount(c.Set);
        EXPECT_EQ(image.FillAmount(), c.Read);
    }
    // A file may hold any number; it reads back clamped too.
    Engine::LoadContext context("ui/Test.json");
    Engine::ReadFields(Engine::Reflect<Engine::Image>(), &image, Engine::Json{{"FillAmount", 7}}, context);
    EXPECT_EQ(context.ErrorCount(), 0);
    EXPECT_EQ(image.FillAmount(), 1);
}

TEST_F(ImageTest, SpritesAreFoundByNameAndShared) {
    for (const std::string& name : Engine::Sprite::ShapeNames()) {
        SCOPED_TRACE(name);
        const auto sprite = Engine::Sprite::Find(name);
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->Name(), name);
        EXPECT_FALSE(sprite->IsTexture());
        // Compares the two results themselves, not their names, so a second lookup has to give the
        // same sprite again.
        EXPECT_EQ(Engine::Sprite::Find(name), sprite);
    }
    // Spelled out because the loop above only tries names the sprite list itself offers; an icon
    // dropped from that list would go unnoticed there.
    for (const char* icon : {"sprite:wood", "sprite:meat", "sprite:skin", "sprite:coin", "sprite:star", "sprite:heart",
                             "sprite:lock", "sprite:arrow", "sprite:hand", "sprite:cross", "sprite:check", "sprite:video"})
        EXPECT_TRUE(Engine::Sprite::Find(icon)) << icon;
}

TEST_F(ImageTest, AnUnknownSpriteIsRefusedWithTheReason) {
    const struct {
        const char* Name;
        // A part of the message, searched for in both the returned error and the log.
        const char* Reason;
    } cases[] = {
        {"sprite:spear", "unknown sprite 'sprite:spear' (drawn sprites: sprite:rect,"},
        {"wood", "name a drawn sprite such as \"sprite:wood\" or a .png file"},
        {"../secret.png", "is not a path inside assets/"},
        {"ui/none.png", "cannot read the image 'ui/none.png'"},
    };
    // A known sprite to start from, so that a refused name can be seen to leave it in place.
    image.SetSprite("sprite:coin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        EXPECT_FALSE(Engine::Sprite::Find(c.Name, &error));
        EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
        // A new capture for each row, so an earlier row's line cannot satisfy this one.
        Engine::LogCapture capture;
        EXPECT_FALSE(image.SetSprite(c.Name));
        EXPECT_TRUE(capture.Contains(c.Reason));
        EXPECT_EQ(image.Sprite->Name(), "sprite:coin");  // unchanged
    }
    // Unlike the refused names, this call succeeds and leaves the image with no sprite.
    EXPECT_TRUE(image.SetSprite(""));
    EXPECT_FALSE(image.Sprite);
}

TEST_F(ImageTest, ASpriteFieldIsReadAndWrittenByItsNameAndBadOnesAreReported) {
    Engine::LoadContext context("ui/Dialog.json");
    Engine::ReadFields(Engine::Reflect<Engine::Image>(), &image,
                       Engine::Json{{"Sprite", "sprite:skin"}, {"FillMethod", "Vertical"}, {"FillOrigin", "Top"}}, context);
    EXPECT_EQ(context.ErrorCount(), 0);
    ASSERT_TRUE(image.Sprite);
    EXPECT_EQ(image.Sprite->Name(), "sprite:skin");
    EXPECT_EQ(image.FillMethod, Engine::FillMethod::Vertical);
    Engine::Json written = Engine::Json::object();
    Engine::WriteFields(Engine::Reflect<Engine::Image>(), &image, written);
    EXPECT_EQ(written["Sprite"], "sprite:skin");
    EXPECT_EQ(written["FillOrigin"], "Top");

    Engine::LogCapture capture;
    Engine::ReadFields(Engine::Reflect<Engine::Image>(), &image, Engine::Json{{"Sprite", "sprite:nope"}}, context);
    Engine::ReadFields(Engine::Reflect<Engine::Image>(), &image, Engine::Json{{"Sprite", 3}}, context);
    // The context keeps its count across reads: 0 after the good one, then one for the unknown
    // name and one for the number.
    EXPECT_EQ(context.ErrorCount(), 2);
    EXPECT_TRUE(capture.Contains("ui/Dialog.json"));
    EXPECT_TRUE(capture.Contains("unknown sprite 'sprite:nope'"));
    EXPECT_TRUE(capture.Contains("expected a sprite name"));
    EXPECT_EQ(image.Sprite->Name(), "sprite:skin");
}

TEST_F(ImageTest, IconsKeepToTheSquareAndTexturesToTheirProportionsWhenAsked) {
    Engine::Vector2 min, max;
    // The heart stays square though the flag is false: the side is the smaller extent, 100,
    // centred at (300 - 100) / 2 = 100. The pill below fills the whole area though the flag is
    // true.
    Engine::Sprite::Find("sprite:heart")->DrawArea({0, 0}, {300, 100}, false, min, max);
    EXPECT_EQ(min, Engine::Vector2(100, 0));
    EXPECT_EQ(max, Engine::Vector2(200, 100));
    Engine::Sprite::Find("sprite:pill")->DrawArea({0, 0}, {300, 100}, true, min, max);
    EXPECT_EQ(max - min, Engine::Vector2(300, 100));
    const Engine::Sprite texture("photo.png", 40, 20, std::vector<std::uint8_t>(40 * 20 * 4));
    // 40x20 grows by min(300/40, 300/20) = 7.5 to 300x150, which leaves (300 - 150) / 2 = 75 above
    // and below.
    texture.DrawArea({0, 0}, {300, 300}, true, min, max);
    EXPECT_EQ(min, Engine::Vector2(0, 75));
    EXPECT_EQ(max, Engine::Vector2(300, 225));
    texture.DrawArea({0, 0}, {300, 300}, false, min, max);
    EXPECT_EQ(max - min, Engine::Vector2(300, 300));
}

}  // namespace
