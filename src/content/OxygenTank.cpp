/*
 * Drives the tank's animator through one flag for the detail view and one trigger for entering.
 * The button handlers and ShowDetail and HideDetail write the same flag, with no count of
 * requests, so the last call wins.
 */
#include "content/OxygenTank.h"

#include "zelto/TypeRegistry.h"

// Handed to a static member because DoEnter is private and its address can be taken only inside
// the class.
ZELTO_COMPONENT(OxygenTank, "OxygenTank") { OxygenTank::Describe(t); }

void OxygenTank::Describe(zelto::TypeBuilder<OxygenTank>& t) {
    t.Base<Augmentation>();
    t.Operation("ShowDetail", &OxygenTank::ShowDetail);
    t.Operation("HideDetail", &OxygenTank::HideDetail);
    t.Operation("HandleVirtualButtonPressed", &OxygenTank::HandleVirtualButtonPressed);
    t.Operation("HandleVirtualButtonReleased", &OxygenTank::HandleVirtualButtonReleased);
    t.Operation("DoEnter", &OxygenTank::DoEnter);
}

const MethodTable& OxygenTank::Methods() {
    static const MethodTable table("OxygenTank", &Augmentation::Methods(),
                                   {Method<&OxygenTank::OnEnter>("OnEnter"),
                                    Method<&OxygenTank::ShowDetail>("ShowDetail"),
                                    Method<&OxygenTank::HideDetail>("HideDetail"),
                                    Method<&OxygenTank::HandleVirtualButtonPressed>("HandleVirtualButtonPressed"),
                                    Method<&OxygenTank::HandleVirtualButtonReleased>("HandleVirtualButtonReleased"),
                                    Method<&OxygenTank::DoEnter>("DoEnter")});
    return table;
}

// The controller's default may have the detail on; the tank enters without it.
void OxygenTank::OnEnter() {
    // Cleared before the event is raised, so a handler that turns the detail on is not overridden.
    SetIsDetailOn(false);
    RaiseEnterEvent();
}
