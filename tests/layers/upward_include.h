#pragma once

// A header of the download engine that reaches up into the model: the layer check must refuse it.
#include "base/logging/logger.h"
#include "model/album_model.h"
