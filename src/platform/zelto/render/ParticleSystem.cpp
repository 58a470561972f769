/*
 * Tracks a particle system's live particles by age alone, in a fixed ring that is filled at the
 * back and emptied at mHead. Play and Stop only set state, and OnUpdate does the work each frame,
 * using the ring that OnStart has sized. ParticleEmitter.cpp follows the same steps with its own
 * state and setting names, so a change here does not reach it.
 */
#include "zelto/render/ParticleSystem.h"

#include <algorithm>

#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

void ParticleSystem::Play() {
    if (!mPlaying) mTime = 0;
    mPlaying = true;
    mPaused = false;
}

// Both behaviours end emission. Clearing only sets mCount to 0; the old ages stay in the ring and
// are overwritten as Emit reuses the slots.
void ParticleSystem::Stop(StopBehavior behavior) {
    mPlaying = false;
    mPaused = false;
    mEmitDebt = 0;
    if (behavior == StopBehavior::StopEmittingAndClear) mCount = 0;
}

void ParticleSystem::OnStart() {
    mAges.assign(size_t(std::min(std::max(main.maxParticles, 0), kCapacity)), 0.0f);
    if (main.playOnAwake) Play();
}

// Adds up to count particles of age 0 and silently stops at the limit. The limit is read afresh,
// so lowering maxParticles takes effect at once, and an empty ring ends the loop before the modulo
// by cap.
void ParticleSystem::Emit(int count) {
    int cap = static_cast<int>(mAges.size());
    for (int i = 0; i < count && mCount < std::min(cap, main.maxParticles); ++i) {
        mAges[(mHead + mCount) % cap] = 0.0f;
        ++mCount;
    }
}

void ParticleSystem::OnUpdate() {
    // A pause freezes ages, clock and emission alike, since nothing below runs.
    if (mPaused) return;
    float dt = engine().time().deltaTime();
    int cap = static_cast<int>(mAges.size());
    // Age the live ones; emitted particles live out their lifetime after a stop.
    for (int i = 0; i < mCount; ++i) mAges[(mHead + i) % cap] += dt;
    while (mCount > 0 && mAges[mHead] >= main.startLifetime) {
        mHead = (mHead + 1) % cap;
        --mCount;
    }
    if (!mPlaying) return;
    mTime += dt;
    // A system that does not loop stops before emitting in the frame that reaches its duration.
    // Its remaining particles go on ageing in later updates.
    if (mTime >= main.duration && !main.loop) {
        mPlaying = false;
        return;
    }
    // Keeps the overshoot so that loops do not drift: with a duration of 5, a clock of 5.25
    // becomes 0.25.
    if (mTime >= main.duration) mTime -= main.duration;
    if (emission.enabled) {
        mEmitDebt += emission.rateOverTime * dt;
        // The cast cuts off the fraction, which stays in mEmitDebt: a debt of 1.75 emits one
        // particle and leaves 0.75.
        int n = static_cast<int>(mEmitDebt);
        mEmitDebt -= float(n);
        Emit(n);
    }
}

Color ParticleSystem::ParticleColor(int index) const {
    // Besides rejecting bad indices, this keeps the modulo below from dividing by zero, since a
    // live particle implies a ring with slots.
    if (index < 0 || index >= mCount) return Color::clear();
    float age = mAges[(mHead + index) % mAges.size()];
    Color c = main.startColor;
    // The gradient is read at the share of life used, 0.5 for age 2 of 4, and multiplies the start
    // colour. A lifetime of 0 or less reads its end instead.
    if (colorOverLifetime.enabled)
        c = c * colorOverLifetime.color.Evaluate(main.startLifetime > 0 ? age / main.startLifetime : 1.0f);
    return c;
}

ZELTO_ENUM(MinMaxGradient::Mode, "ParticleSystemGradientMode",
           {{"Color", MinMaxGradient::Mode::Color}, {"Gradient", MinMaxGradient::Mode::Gradient}});

ZELTO_RECORD(MinMaxGradient, "MinMaxGradient") {
    t.Field("mode", &MinMaxGradient::mode);
    t.Field("color", &MinMaxGradient::color);
    t.Field("gradient", &MinMaxGradient::gradient);
}
ZELTO_RECORD(ParticleSystem::MainModule, "ParticleSystem.MainModule") {
    using M = ParticleSystem::MainModule;
    t.Field("duration", &M::duration);
    t.Field("loop", &M::loop);
    t.Field("startLifetime", &M::startLifetime);
    t.Field("startSpeed", &M::startSpeed);
    t.Field("startSize", &M::startSize);
    t.Field("startColor", &M::startColor);
    t.Field("maxParticles", &M::maxParticles);
    t.Field("playOnAwake", &M::playOnAwake);
}
ZELTO_RECORD(ParticleSystem::EmissionModule, "ParticleSystem.EmissionModule") {
    t.Field("enabled", &ParticleSystem::EmissionModule::enabled);
    t.Field("rateOverTime", &ParticleSystem::EmissionModule::rateOverTime);
}
ZELTO_RECORD(ParticleSystem::ColorOverLifetimeModule, "ParticleSystem.ColorOverLifetimeModule") {
    t.Field("enabled", &ParticleSystem::ColorOverLifetimeModule::enabled);
    t.Field("color", &ParticleSystem::ColorOverLifetimeModule::color);
}

ZELTO_COMPONENT(ParticleSystem, "ParticleSystem") {
    t.Field("main", &ParticleSystem::main);
    t.Field("emission", &ParticleSystem::emission);
    t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    t.Operation("Play", &ParticleSystem::Play);
    // Stop is overloaded, so the cast is needed to choose the version without arguments, which
    // keeps live particles.
    t.Operation("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
}

}  // namespace zelto
