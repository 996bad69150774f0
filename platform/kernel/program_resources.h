// The table of resources linked into the executable. The build generates it from the files an
// executable carries (cmake/ProgramResources.cmake); FindResourceW reads it. An executable
// without resources has no table.
#pragma once

#include <cstdint>

namespace platform {

struct ProgramResource {
  // The type's name (ASCII), e.g. "FONTS"; null ends the table.
  const char* type;
  // The resource's integer name.
  uint16_t id;
  const unsigned char* begin;
  const unsigned char* end;
};

}  // namespace platform

// Defined by the generated resource source of an executable that carries resources.
extern "C" const platform::ProgramResource corvanth_program_resources[];
