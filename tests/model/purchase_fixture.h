#pragma once

#include "support/test_utils.h"

#include <nlohmann/json.hpp>

// The sample purchase reply the model tests read.
inline nlohmann::ordered_json fixture()
{
    return nlohmann::ordered_json::parse(
        readFileBytes(QStringLiteral(ZAVRO_MODEL_FIXTURES "/purchase_reply.json")).toStdString());
}
