#pragma once
// The buttons that leave the app for one of the maker's channels. Each link
// component holds one address, kept in the app's settings
// (settings/channels.json) under the component's channel key.

#include <string>

#include "zelto/Engine.h"

class ChannelLink : public zelto::SwitchableComponent {
public:
    // Hands this channel's address to the platform's URL opener.
    void OpenChannel();
    virtual const char* ChannelKey() const = 0;

    // The address configured for a channel key, or empty (with an error logged).
    static std::string AddressOf(zelto::Engine& engine, const std::string& key);
};

#define KORVAMO_CHANNEL_LINK(Type, Key)                                 \
    class Type : public ChannelLink {                                   \
    public:                                                             \
        const char* ChannelKey() const override { return Key; }         \
    }

KORVAMO_CHANNEL_LINK(OpenLinkCatálogo, "catalogo");
KORVAMO_CHANNEL_LINK(OpenLinkLoja, "loja");
KORVAMO_CHANNEL_LINK(OpenLinkFacebook, "facebook");
KORVAMO_CHANNEL_LINK(OpenLinkYoutube, "youtube");
KORVAMO_CHANNEL_LINK(OpenLinkInstagran, "instagram");
KORVAMO_CHANNEL_LINK(OpenLinkWhatsapp, "whatsapp");
