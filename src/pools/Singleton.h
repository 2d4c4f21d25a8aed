#pragma once
// Base of scene-unique components: Instance() finds the live one and remembers it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Static.h"

namespace gw {

template <class T>
class Singleton : public Component {
 public:
  // The live T, or null with an error line when the scene has none.
  static T* Instance() {
    if (!instance) instance = FindObjectOfType<T>();
    if (!instance)
      Log::Error("An instance of " + T::StaticType().name + " is needed in the scene, but there is none.");
    return instance.get();
  }

 protected:
  static Static<Ref<T>> instance;
};

template <class T>
Static<Ref<T>> Singleton<T>::instance{nullptr};

}  // namespace gw
