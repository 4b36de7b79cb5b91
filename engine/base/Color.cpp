/*
 * Gives Color's virtual destructor its single out-of-line definition.
 */
#include "engine/base/Color.h"

Color::~Color() = default;
