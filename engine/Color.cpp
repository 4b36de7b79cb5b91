/*
 * Gives Color its destructor, defaulted here rather than in the class.
 */
#include "engine/Color.h"

Color::~Color() = default;
