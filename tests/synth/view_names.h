// The point names of the reconstruction's views, as the reconstruction
// itself lists them: the front (type 1) and the right profile (type 0).
#pragma once

#include <string>
#include <vector>

#include "reconstruction/head_image.h"

inline std::vector<std::string> ViewPointNames(int viewType) {
  QV3D_HeadImage view;
  view.SetViewNameLists(viewType);
  std::vector<std::string> names;
  for (int i = 0; i < view.viewPointNames.count; ++i) names.push_back(view.viewPointNames[i].Text());
  return names;
}

inline const std::vector<std::string>& FrontViewNames() {
  static const std::vector<std::string> names = ViewPointNames(1);
  return names;
}

inline const std::vector<std::string>& RightProfileViewNames() {
  static const std::vector<std::string> names = ViewPointNames(0);
  return names;
}
