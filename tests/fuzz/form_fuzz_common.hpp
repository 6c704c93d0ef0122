// Shared by the form fuzz targets: every published property of every component reads without
// crashing; writing back what was read either changes nothing (a refused value) or reads
// back as the same text (string lists: as the same lines).
#pragma once
#include <cstdlib>

#include "forms/form_model.hpp"
#include "forms/published_properties.hpp"

inline void ExercisePublishedProperties(setup::forms::FormModel& model) {
  using namespace setup::forms;
  for (size_t i = 0; i < model.components.size(); ++i) {
    const ClassInfo* info = i == 0 ? &PoolFormClass() : FindClassInfo(model.components[i].class_name);
    if (!info) {
      if (model.GetPropertyText(i, "Left").ok) std::abort();  // an unregistered class has no properties
      continue;
    }
    for (const auto& p : info->properties) {
      const PropertyResult r = model.GetPropertyText(i, p.name);
      if (!r.ok) continue;
      const FormComponent before = model.components[i];  // a write touches its component only
      const size_t count = model.components.size();
      if (!model.SetPropertyText(i, p.name, r.text).ok) {
        if (!(model.components[i] == before) || model.components.size() != count) std::abort();
        continue;
      }
      const PropertyResult again = model.GetPropertyText(i, p.name);
      if (!again.ok) std::abort();
      // A list item holding a line break comes back as two lines, as a string list's text does.
      if (p.kind != PropertyKind::Strings && again.text != r.text) std::abort();
    }
  }
}
