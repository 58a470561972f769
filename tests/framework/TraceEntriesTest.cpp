// The entries the app's dialogs and status line add to a run trace.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "framework/MessageBox.h"
#include "framework/StatusMessage.h"
#include "support/AppTest.h"
#include "support/TraceFile.h"
#include "zelto/Trace.h"
#include "zelto/ui/Button.h"

using namespace zelto;
using nlohmann::json;
using testsupport::ContainsInOrder;
using testsupport::OfKind;

namespace {

class TraceEntriesTest : public testsupport::AppTest {
protected:
    // The file is opened with O_TRUNC, so a trace left by an earlier test in the same place cannot
    // add entries to this one.
    TraceEntriesTest() {
        AppStatics::Of(engine).Reset();
        std::filesystem::create_directories(dataDir);
        file = dataDir / "trace.jsonl";
        engine.Set(std::make_shared<Trace>(engine, ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), true));
    }
    // This body runs before the base fixture is torn down, so the trace is stopped while the
    // engine it belongs to still exists.
    ~TraceEntriesTest() override {
        Trace::Stop(engine);
        AppStatics::Of(engine).Reset();
    }
    // The tests call this while the trace is still running, since it is stopped only in the
    // destructor. They therefore rely on entries reaching the file as they are made, not when the
    // trace ends.
    std::vector<json> Entries() { return testsupport::ReadTrace(file); }
    std::filesystem::path file;
};

TEST_F(TraceEntriesTest, AMessageBoxIsWrittenWhenItOpensAndWhenItsButtonClosesIt) {
    MessageBox* box = MessageBox::DisplayMessageBox(engine, "Erro", "Sem câmera", true, nullptr);
    ASSERT_NE(box, nullptr);
    MessageBox* plain = MessageBox::DisplayMessageBox(engine, "Aviso", "Aguarde", false, nullptr);
    ASSERT_NE(plain, nullptr);
    // The body text is recorded as shown in a frame, not by the call that opens the box. Without
    // this frame the text_shown entry would not come between the opening and the closing.
    Frames(1);
    // The click is raised directly on the button's event, so the test needs no pointer position or
    // layout.
    box->FindInSubtree<Button>(true)->onClick.Invoke();
    Frames(1);
    const auto entries = Entries();
    const auto opened = OfKind(entries, "message_box_opened");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0]["buttons"], json({"Close"})) << "a dismissable box has its close button";
    EXPECT_EQ(opened[1]["buttons"], json::array());
    // Receives the expected entry that was not found, for the failure message. An expected entry
    // lists just the fields that matter: the opened entries also carry "buttons", which is left
    // out here.
    json missing;
    EXPECT_TRUE(ContainsInOrder(entries,
                                {
                                    {{"kind", "message_box_opened"}, {"title", "Erro"}, {"body", "Sem câmera"}},
                                    {{"kind", "message_box_opened"}, {"title", "Aviso"}, {"body", "Aguarde"}},
                                    {{"kind", "text_shown"}, {"text", "Sem câmera"}},
                                    {{"kind", "message_box_closed"}, {"title", "Erro"}, {"body", "Sem câmera"}},
                                    {{"kind", "text_hidden"}, {"text", "Sem câmera"}},
                                },
                                &missing))
        << "missing " << missing.dump() << " in " << json(entries).dump();
    // The second box has no button and stays open, so a second closing entry would mean that
    // closing one box was recorded for both.
    EXPECT_EQ(OfKind(entries, "message_box_closed").size(), 1u);
}

TEST_F(TraceEntriesTest, TheStatusLineIsWrittenWhenShownWhenItHasFadedAndWhenCleared) {
    StatusMessage* line = StatusMessage::Instance(engine);
    ASSERT_NE(line, nullptr);
    line->Display("Tracking lost", true);
    // Two seconds are enough for the fade to finish. The next text must not be displayed earlier,
    // or the status_faded entry for the first would not precede it.
    Advance(2.0);
    line->Display("Point at the marker", false);
    Frames(1);
    line->Display("", false);
    Frames(1);
    const auto entries = Entries();
    json missing;
    // Other entries may lie between the expected ones; the text_shown entries written during the
    // fade do.
    EXPECT_TRUE(ContainsInOrder(entries,
                                {
                                    {{"kind", "status_shown"}, {"text", "Tracking lost"}, {"fades", true}},
                                    {{"kind", "status_faded"}, {"text", "Tracking lost"}},
                                    {{"kind", "status_shown"}, {"text", "Point at the marker"}, {"fades", false}},
                                    {{"kind", "status_cleared"}},
                                },
                                &missing))
        << "missing " << missing.dump() << " in " << json(entries).dump();
    // While it fades the line's text is written with each step of its alpha.
    std::vector<double> alphas;
    for (const auto& e : OfKind(entries, "text_shown"))
        if (e["text"] == "Tracking lost") alphas.push_back(e["color"][3]);
    // Stops the test before front() and back() could be called on an empty vector. Steps of 0.1
    // from 1.0 down to 0.1 give ten entries.
    ASSERT_GE(alphas.size(), 10u);
    EXPECT_EQ(alphas.front(), 1.0);
    // The last visible step is 0.1, so the end of the fade is not recorded as another text_shown
    // with an alpha of zero.
    EXPECT_NEAR(alphas.back(), 0.1, 1e-9);
}

}  // namespace
