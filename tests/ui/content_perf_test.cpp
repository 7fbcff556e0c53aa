// Selecting an entry until its rich text or page is shown: prints the medians (no time is
// asserted; the figures are for reading).
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

#include "content_book_fixture.h"

namespace {

using contenttest::TestBook;
using qk::ui::ContentArea;

// Takes the vector by value, so sorting leaves the caller's data alone. It returns the element at
// size/2, which is the upper middle for an even count (6 values give the 4th smallest), and 0 when
// there are no values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

TEST(ContentPerf, SelectUntilShownMedians) {
    qktest::TempEnv env;
    TestBook book;
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 "
                      "\\'cb\\'ce\\'cc\\'e5;}}\\f0\\fs24 ";
    // 400 paragraphs, each with the same escaped bytes, a bold group and its number, so the rich
    // text is large enough to time.
    for (int i = 0; i < 400; ++i)
        rtf += "\\'c4\\'e3\\'ba\\'c3 {\\b paragraph} " + std::to_string(i) + "\\par\n";
    rtf += "}";
    std::vector<int> texts, pages;
    // Six rich-text entries and six page entries, added in pairs.
    for (int i = 0; i < 6; ++i) {
        texts.push_back(book.addRichText("文本" + std::to_string(i), rtf));
        pages.push_back(book.addPageWithPicture("网页" + std::to_string(i), 200, 150));
    }
    contenttest::ScriptedAsker asker;
    ContentArea area;
    area.setAsker(&asker);
    area.resize(900, 650);
    area.show();
    area.openBook(book.contentBook());
    // The first display starts the web engine's processes; it is not counted.
    area.treeChange(pages.back());
    // Waits until the display count reaches 1, with a 60-second limit while the engine starts.
    ASSERT_TRUE(contenttest::waitForDisplays(area, 1, 60000));

    std::vector<double> textMs, pageMs, textCold, pageCold;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Text and page alternate, so every selection switches to the other view.
            for (int which = 0; which < 2; ++which) {
                const int index = which == 0 ? texts[i] : pages[i];
                const int before = area.displaysFinished();
                QElapsedTimer t;
                t.start();
                ASSERT_EQ(area.treeChange(index), ContentArea::SwitchResult::Shown);
                ASSERT_TRUE(contenttest::waitForDisplays(area, before + 1, 30000));
                const double ms = t.nsecsElapsed() / 1e6;
                // Round 0 is each entry's first display and goes to the cold lists (6 samples per
                // kind); rounds 1 and 2 go to the hot lists (12 samples per kind).
                auto& hot = which == 0 ? textMs : pageMs;
                auto& cold = which == 0 ? textCold : pageCold;
                (round == 0 ? cold : hot).push_back(ms);
            }
        }
    }
    std::printf(
        "[ perf ] select -> shown, rich text (400 paragraphs): first %.1f ms, again %.1f ms "
        "(median)\n",
        median(textCold), median(textMs));
    std::printf("[ perf ] select -> shown, page with picture (web engine load + post-load step "
                "201 ms): first %.1f ms, again %.1f ms (median)\n",
                median(pageCold), median(pageMs));
    // Subtracts the 201 ms that the message above names as the post-load step from the hot page
    // median.
    std::printf("[ perf ] page without the fixed post-load wait: again %.1f ms (median)\n",
                median(pageMs) - 201.0);
}

} // namespace
