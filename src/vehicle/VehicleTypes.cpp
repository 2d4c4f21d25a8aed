// Registers this folder's component types with the engine's type registry.
namespace gw {
void RegisterVehicleTypes() {}
}  // namespace gw
