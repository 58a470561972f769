/*
 * Adds a marker-carrying event to each of the inherited found and lost steps, raised only when the
 * observer is an instance.
 */
#include "trekora/CodetagEventHandler.h"

#include "zelto/TypeRegistry.h"

namespace trekora {

CodetagBehaviour* CodetagEventHandler::instance() const {
    // The cast gives null for a missing observer and for one of another kind, so either case just
    // skips the event.
    auto* marker = dynamic_cast<CodetagBehaviour*>(mObserver.get());
    return marker && marker->isInstance() ? marker : nullptr;
}

void CodetagEventHandler::OnTrackingFound() {
    // The base step runs first, so the content is already enabled when handlers get the marker.
    ObserverEventHandler::OnTrackingFound();
    if (CodetagBehaviour* marker = instance()) OnCodetagFound.Invoke(marker);
}

void CodetagEventHandler::OnTrackingLost() {
    ObserverEventHandler::OnTrackingLost();
    if (CodetagBehaviour* marker = instance()) OnCodetagLost.Invoke(marker);
}

}  // namespace trekora

using trekora::CodetagEventHandler;

ZELTO_COMPONENT(CodetagEventHandler, "CodetagEventHandler") {
    t.Base<trekora::ObserverEventHandler>();
    t.Field("OnCodetagFound", &CodetagEventHandler::OnCodetagFound);
    t.Field("OnCodetagLost", &CodetagEventHandler::OnCodetagLost);
}
