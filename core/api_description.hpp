#pragma once

#include <string>

// The document's view of the core, written from the core's own descriptions:
// each record and request type from its table, and every command (its
// arguments, reply and whether it changes records) from the command table.
// ui/src/api/generated.ts is this text; tools/describe_api writes it.
namespace kinloom::api {

std::string document_api_text();

}  // namespace kinloom::api
