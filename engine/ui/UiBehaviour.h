// Base of the game's panel components: finds the panel's elements by name below the panel's
// object (hidden ones included), so a panel binds its buttons and texts when it is set up.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine::ui {

// The object of that name at or below root (hidden ones included), or null.
Object* FindElement(const Object& root, const std::string& name);

// The component T of the element of that name at or below root, or null.
template <class T>
T* FindElement(const Object& root, const std::string& name) {
  Object* obj = FindElement(root, name);
  return obj ? obj->GetComponent<T>() : nullptr;
}

class UiBehaviour : public Component {
 public:
  // The element's component T (null when the layout lacks it; the panel keeps working).
  template <class T>
  T* Find(const std::string& name) const {
    return FindElement<T>(GetObject(), name);
  }
  Object* FindObject(const std::string& name) const { return FindElement(GetObject(), name); }
};

}  // namespace engine::ui
