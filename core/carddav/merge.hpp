#pragma once

#include "card_fields.hpp"

// The three-way merge of one person's fields: Kinloom's, the card's, and
// both as they were agreed at the last sync (the base; empty fields at a
// first pairing, so whatever one side lacks is filled in from the other).
namespace kinloom::carddav {

struct MergeOutcome {
    CardFields fields;
    bool conflict = false;  // some field changed differently on both sides
};

// Per field: changed on one side only, that side wins; changed on both to
// different values, Kinloom's stays and the card's is added to the notes as
// "通讯录中的<字段名>: <值>"; an emptied field loses to an edit. Tags merge as
// sets; notes changed on both keep both.
MergeOutcome merge_fields(const CardFields& base, const CardFields& local, const CardFields& remote);

}  // namespace kinloom::carddav
