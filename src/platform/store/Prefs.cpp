/*
 * Forwards each call to the key/value store of the engine that Engine::Get() returns at that
 * moment. Nothing is cached here, so the store alone decides when a default applies and how a
 * value is kept.
 */
#include "platform/store/Prefs.h"

#include "platform/core/Engine.h"
#include "platform/core/KeyValueStore.h"

namespace gw {

int Prefs::GetInt(const std::string& k, int d) { return Engine::Get().store().GetInt(k, d); }
void Prefs::SetInt(const std::string& k, int v) { Engine::Get().store().SetInt(k, v); }
std::string Prefs::GetString(const std::string& k, const std::string& d) { return Engine::Get().store().GetString(k, d); }
void Prefs::SetString(const std::string& k, const std::string& v) { Engine::Get().store().SetString(k, v); }
bool Prefs::HasKey(const std::string& k) { return Engine::Get().store().HasKey(k); }
void Prefs::DeleteKey(const std::string& k) { Engine::Get().store().DeleteKey(k); }
void Prefs::DeleteAll() { Engine::Get().store().DeleteAll(); }

}  // namespace gw
