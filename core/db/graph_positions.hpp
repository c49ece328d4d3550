#pragma once

#include <string>
#include <vector>

#include "../error.hpp"
#include "database.hpp"

// The whole map's stored layout. The store empties it whenever relations
// change; the fingerprint tells a layout computed from relations that have
// changed since from a current one.
namespace kinloom::db {

struct GraphPoint {
    std::string contact_id;
    double x = 0;
    double y = 0;
};

struct StoredLayout {
    std::string fingerprint;
    std::vector<GraphPoint> points;  // by contact id
};

Result<StoredLayout> read_graph_positions(Database& db);

// Replaces the stored layout with `points` (ids of contacts that no longer
// exist are skipped), unless the relations' fingerprint is no longer
// `fingerprint`: then nothing is stored and the reply is false.
Result<bool> save_graph_positions(Database& db, const std::string& fingerprint, const std::vector<GraphPoint>& points);

}  // namespace kinloom::db
