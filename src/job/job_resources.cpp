#include "job/job_resources.h"

#include <cstring>
#include <type_traits>

static_assert(std::is_standard_layout_v<JobResources>, "JobResources is a plain record");

JobResources::JobResources() {
  // Standard layout without virtual members: the object is exactly its fields.
  std::memset(static_cast<void*>(this), 0, sizeof(JobResources));
  for (float* colour : specsMaterial.colours) colour[3] = 1.0f;
}

JobResources* MakeJobResources() { return new JobResources(); }

void ReleaseJobResources(JobResources* resources) { delete resources; }
