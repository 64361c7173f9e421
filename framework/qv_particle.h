// The particle template cache: each particle file is read once and kept; every use gets a new
// system built from the template's settings.
#pragma once

namespace engine {
class ParticleSystem;
}

// Loads the particle file once as a template. The first call also arranges for the templates
// to be let go when the engine shuts down.
void qv_particle_add(const char* file);
// A new autoreleased particle system made from the file's template (loaded when needed).
engine::ParticleSystem* qv_particle_clone(const char* file);

namespace qv {
// Lets go of every template.
void clear_particle_templates();
}  // namespace qv
