#pragma once
namespace crowdrun {
// The effect pieces' component types.
void RegisterEffectComponents();
}  // namespace crowdrun
