/*
 * Looks up an object by name, testing the root itself before its descendants.
 */
#include "engine/ui/UiBehaviour.h"

namespace engine::ui {

Object* FindElement(const Object& root, const std::string& name) {
  if (root.Name() == name) return const_cast<Object*>(&root);
  return root.FindDescendant(name);
}

}  // namespace engine::ui
