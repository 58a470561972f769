#include "framework/VLog.h"

#include "zelto/Application.h"
#include "zelto/Log.h"

void VLog::Log(zelto::Engine& engine, const std::string& color, const std::string& log) {
    // Only the editor's console renders the mark-up; device logs would show the tags.
    if (zelto::Application::Of(engine).inEditor())
        zelto::Log::Info("<color=" + color + ">" + log + "</color>");
    else
        zelto::Log::Info(log);
}
