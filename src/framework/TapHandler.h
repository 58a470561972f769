#pragma once
// Tells single taps from double taps by the frame times between finger lifts,
// and raises one event for each.

#include "zelto/Component.h"
#include "zelto/Event.h"

class TapHandler : public zelto::SwitchableComponent {
public:
    static constexpr float DOUBLE_TAP_MAX_DELAY_IN_SECONDS = 0.5f;

    zelto::Event<> SingleTapConfirmedEvent;
    zelto::Event<> DoubleTapEvent;

    void OnStart() override;
    void OnUpdate() override;

protected:
    // Called in this order of a tap's life; derived handlers may extend them.
    virtual void OnSingleTap() {}
    virtual void OnSingleTapConfirmed();
    virtual void OnDoubleTap();

private:
    float mTimeSinceLastTap = 0;
    int mTapCount = 0;
};
