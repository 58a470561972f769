#include "shell/ChannelLink.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "zelto/Application.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(OpenLinkCatálogo, "OpenLinkCatálogo") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }
ZELTO_COMPONENT(OpenLinkLoja, "OpenLinkLoja") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }
ZELTO_COMPONENT(OpenLinkFacebook, "OpenLinkFacebook") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }
ZELTO_COMPONENT(OpenLinkYoutube, "OpenLinkYoutube") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }
ZELTO_COMPONENT(OpenLinkInstagran, "OpenLinkInstagran") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }
ZELTO_COMPONENT(OpenLinkWhatsapp, "OpenLinkWhatsapp") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }

std::string ChannelLink::AddressOf(zelto::Engine& engine, const std::string& key) {
    const auto path = zelto::AssetStore::Of(engine).root() / "settings" / "channels.json";
    std::ifstream in(path);
    nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) {
        zelto::Log::Error("Channel settings " + path.string() + " are missing or not valid JSON.");
        return {};
    }
    auto it = settings.find(key);
    if (it == settings.end() || !it->is_string()) {
        zelto::Log::Error("No address for channel '" + key + "' in " + path.string() + ".");
        return {};
    }
    return it->get<std::string>();
}

void ChannelLink::OpenChannel() {
    std::string address = AddressOf(engine(), ChannelKey());
    if (!address.empty()) zelto::Application::Of(engine()).OpenAddress(address);
}
