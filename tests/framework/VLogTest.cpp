/*
 * Checks that a coloured log call writes one Info entry, with the text inside a colour tag in
 * editor mode and unchanged outside it.
 */
#include <gtest/gtest.h>

#include "framework/VLog.h"
#include "support/EngineTest.h"
#include "zelto/Application.h"

using namespace zelto;

namespace {

using VLogTest = testsupport::EngineTest;

TEST_F(VLogTest, WrapsInColourOnlyInTheEditor) {
    struct Case {
        bool editor;
        const char* color;
        const char* text;
        const char* logged;
    };
    for (Case c : {Case{true, "red", "x", "<color=red>x</color>"},
                   Case{true, "#00FFFF", "Guide view 2", "<color=#00FFFF>Guide view 2</color>"},
                   Case{false, "red", "x", "x"},
                   Case{false, "yellow", "<b>as is</b>", "<b>as is</b>"}}) {
        SCOPED_TRACE(c.logged);
        Application::Of(engine).SetEditorMode(c.editor);
        // All cases share one engine and log, so without clearing, the count of one would fail
        // from the second case on.
        log->Clear();
        VLog::Log(engine, c.color, c.text);
        ASSERT_EQ(log->entries().size(), 1u);
        EXPECT_EQ(log->entries()[0], (CaptureSink::Entry{LogLevel::Info, c.logged}));
    }
}

}  // namespace
