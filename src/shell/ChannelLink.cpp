/*
 * Looks up a channel's address in the settings file and passes it to the platform to open. The
 * link types differ only in the key they return; OpenChannel in the base class does the rest. The
 * file is read again on each call, so an edited address is picked up without a restart.
 */
#include "shell/ChannelLink.h"

#include <nlohmann/json.hpp>

#include "zelto/Application.h"
#include "zelto/DataFile.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/TypeRegistry.h"

// ChannelLink is abstract, so each concrete type is registered and exposes the inherited method
// under the same operation name.
ZELTO_COMPONENT(OpenLinkCatálogo, "OpenLinkCatálogo") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }
ZELTO_COMPONENT(OpenLinkLoja, "OpenLinkLoja") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }
ZELTO_COMPONENT(OpenLinkFacebook, "OpenLinkFacebook") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }
ZELTO_COMPONENT(OpenLinkYoutube, "OpenLinkYoutube") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }
ZELTO_COMPONENT(OpenLinkInstagran, "OpenLinkInstagran") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }
ZELTO_COMPONENT(OpenLinkWhatsapp, "OpenLinkWhatsapp") { t.Operation("OpenChannel", &ChannelLink::OpenChannel); }

std::string ChannelLink::AddressOf(zelto::Engine& engine, const std::string& key) {
    const auto path = zelto::AssetStore::Of(engine).root() / "settings" / "channels.json";
    nlohmann::json settings;
    try {
        settings = zelto::ReadJsonFile(path, "the channel settings");
    } catch (const zelto::LoadError& e) {
        zelto::Log::Error(std::string(e.what()) + "; no channel can be opened.");
        return {};
    }
    // Valid JSON can still be an array or a bare value, which has no keys to look up, so it gets
    // its own message.
    if (!settings.is_object()) {
        zelto::Log::Error(path.string() + ": the channel settings are not a JSON object; no channel can be opened.");
        return {};
    }
    auto it = settings.find(key);
    // A number or null under the key is treated like a missing entry, because get<std::string>()
    // would throw on it.
    if (it == settings.end() || !it->is_string()) {
        zelto::Log::Error("No address for channel '" + key + "' in " + path.string() + ".");
        return {};
    }
    return it->get<std::string>();
}

void ChannelLink::OpenChannel() {
    std::string address = AddressOf(engine(), ChannelKey());
    // An empty address is the failure result of AddressOf, so nothing is opened.
    if (!address.empty()) zelto::Application::Of(engine()).OpenAddress(address);
}
