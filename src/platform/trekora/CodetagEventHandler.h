#pragma once
// The standard target component of a Codetag template: the found and lost
// steps of ObserverEventHandler, and two editor-bound events that pass the
// marker's observer, so the scene can bind handlers that need the marker
// (its ID, image, transform). The template itself is never observed; only
// the engine's clones of it raise the events.

#include "trekora/CodetagBehaviour.h"
#include "trekora/ObserverEventHandler.h"
#include "zelto/Event.h"

namespace trekora {

class CodetagEventHandler : public ObserverEventHandler {
public:
    zelto::Event<CodetagBehaviour*> OnCodetagFound;
    zelto::Event<CodetagBehaviour*> OnCodetagLost;

protected:
    void OnTrackingFound() override;
    void OnTrackingLost() override;

private:
    CodetagBehaviour* instance() const;
};

}  // namespace trekora
