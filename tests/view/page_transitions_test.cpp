/*
 * Checks the page transition meta tags. It builds them, appends them to existing pages, reads the
 * enter transition back, decides by kind and mode when they apply, and gives the script the engine
 * uses instead for each transition number.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/page/page_transitions.h"

using namespace qk::view;

TEST(Transitions, MetaText) {
    // Duration is always 3. A second argument of 0 gives only the Page-Enter tag.
    EXPECT_EQ(
        transitionMetaText(12, 0),
        "<META http-equiv=\"Page-Enter\" content=revealTrans(Duration=\"3\",Transition=\"12\")>");
    // A second argument of 10 adds a Page-Exit tag with the same transition, after a lone \r.
    EXPECT_EQ(
        transitionMetaText(3, 10),
        "<META http-equiv=\"Page-Enter\" content=revealTrans(Duration=\"3\",Transition=\"3\")>"
        "\r<META http-equiv=\"Page-Exit\" content=revealTrans(Duration=\"3\",Transition=\"3\")>");
}

TEST(Transitions, AppendedToExistingPagesOnly) {
    qktest::TempDir dir;
    auto page = dir.path() / "p.htm";
    qktest::writeBytes(page, "<html></html>");
    // htmlxgshow takes its numbers in the opposite order and appends the tags to the end of the
    // file.
    ASSERT_TRUE(htmlxgshow(page, 10, 50));
    EXPECT_EQ(qktest::readBytes(page), "<html></html>" + transitionMetaText(50, 10));
    EXPECT_EQ(pageEnterTransition(qktest::readBytes(page)), 50);
    // A missing page counts as success but is not created.
    EXPECT_TRUE(htmlxgshow(dir.path() / "none.htm", 10, 1));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.htm"));
    EXPECT_FALSE(pageEnterTransition("<html></html>"));
}

TEST(Transitions, WhenTheyApply) {
    struct Case {
        int kind, mode;
        bool applies;
    } cases[] = {{10, 2, true},  {10, 3, true},  {10, 1, false}, {11, 1, true}, {12, 3, true},
                 {16, 2, false}, {27, 1, false}, {0, 3, false},  {10, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(transitionApplies(c.kind, c.mode), c.applies) << c.kind << "/" << c.mode;
}

TEST(Transitions, EngineEquivalents) {
    // Each transition number maps to a different effect in the script: 3 a circle clip, 0 a fixed
    // overlay, 12 a blur, and 50 a random choice.
    EXPECT_NE(engineTransitionScript(3).find("circle(0% at 50% 50%)"), std::string::npos);
    EXPECT_NE(engineTransitionScript(0).find("position:fixed"), std::string::npos);
    EXPECT_NE(engineTransitionScript(12).find("blur("), std::string::npos);
    EXPECT_NE(engineTransitionScript(50).find("Math.random()"), std::string::npos);
}
