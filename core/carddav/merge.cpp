/*
 * Merges two edited versions of a person's fields against the version both last agreed on. Single
 * values go through Merger::field, which also gathers the conflict flag and the note lines for
 * values that lost; tags, dates and notes have rules of their own. merge_fields joins the parts
 * and appends the gathered lines last, after the notes themselves are merged, so that merging
 * can't drop them.
 */
#include "merge.hpp"

#include <algorithm>
#include <set>

namespace kinloom::carddav {

namespace {

using Same = bool (*)(std::string_view, std::string_view);

bool same_text(std::string_view a, std::string_view b) { return a == b; }

struct Merger {
    std::vector<std::string> notes_added;
    bool conflict = false;

    // The order of the tests decides the result. Equal sides return the local spelling, even if
    // `same` is looser than plain equality; then the side that still matches the base gives way,
    // so emptying a field wins when the other side left it alone. With base A, local B and remote
    // C, B is returned, C goes into a note line and the conflict flag is set.
    std::string field(std::string_view label, const std::string& base, const std::string& local,
                      const std::string& remote, Same same = same_text) {
        if (same(local, remote)) return local;
        if (same(local, base)) return remote;
        if (same(remote, base)) return local;
        // Changed on both sides: an edit beats emptying the field.
        if (remote.empty()) return local;
        if (local.empty()) return remote;
        conflict = true;
        notes_added.push_back("通讯录中的" + std::string(label) + ": " + remote);
        return local;
    }
};

// Keeps the local order and puts tags new from the remote side after it. Base {a, b}, local {a, c}
// and remote {b, d} give c, d: a and b were each removed on one side, c and d were each added on
// one.
std::vector<std::string> merge_tags(const std::vector<std::string>& base, const std::vector<std::string>& local,
                                    const std::vector<std::string>& remote) {
    const std::set<std::string> b(base.begin(), base.end()), l(local.begin(), local.end()),
        r(remote.begin(), remote.end());
    // A tag stays where both sides have it or one side added it; a removal on
    // either side of a tag in the base goes through.
    auto keep = [&](const std::string& t) { return (l.count(t) && r.count(t)) || !b.count(t); };
    std::vector<std::string> out;
    for (const auto& t : local)
        if (keep(t)) out.push_back(t);
    for (const auto& t : remote)
        if (!l.count(t) && keep(t)) out.push_back(t);
    return out;
}

// The containment tests keep text from piling up: local "x\ny" with remote "y" stays as it is
// instead of gaining a second y. Joining two different texts doesn't count as a conflict, since
// nothing is lost.
std::string merge_notes(const std::string& base, const std::string& local, const std::string& remote) {
    if (local == remote || remote == base) return local;
    if (local == base) return remote;
    if (local.empty()) return remote;
    if (remote.empty() || local.find(remote) != std::string::npos) return local;
    if (remote.find(local) != std::string::npos) return remote;
    return local + "\n" + remote;
}

// Returns a reference, so the value for a missing label must be static. An absent date and an
// empty one look the same to the merge, which lets a removed date count as an emptied field.
const std::string& value_in(const std::map<std::string, std::string>& dates, const std::string& label) {
    static const std::string kNone;
    auto it = dates.find(label);
    return it == dates.end() ? kNone : it->second;
}

}  // namespace

MergeOutcome merge_fields(const CardFields& base, const CardFields& local, const CardFields& remote) {
    Merger m;
    MergeOutcome out;
    CardFields& f = out.fields;
    f.name = m.field("姓名", base.name, local.name, remote.name);
    f.phone = m.field("电话", base.phone, local.phone, remote.phone, same_phone);
    f.email = m.field("邮箱", base.email, local.email, remote.email, same_email);
    f.company = m.field("公司", base.company, local.company, remote.company);
    f.position = m.field("职位", base.position, local.position, remote.position);
    f.tags = merge_tags(base.tags, local.tags, remote.tags);
    // Labels come from all three versions, so a date that only one side has is still considered.
    std::set<std::string> labels;
    for (const auto* dates : {&base.dates, &local.dates, &remote.dates})
        for (const auto& [label, text] : *dates) labels.insert(label);
    for (const std::string& label : labels) {
        std::string merged =
            m.field(label, value_in(base.dates, label), value_in(local.dates, label), value_in(remote.dates, label));
        // An empty result means the date was removed, so its label is left out rather than kept
        // with no value.
        if (!merged.empty()) f.dates[label] = merged;
    }
    f.notes = merge_notes(base.notes, local.notes, remote.notes);
    for (const std::string& line : m.notes_added) {
        // A value already noted by an earlier merge is not written a second time.
        if (f.notes.find(line) != std::string::npos) continue;
        f.notes += (f.notes.empty() ? "" : "\n") + line;
    }
    out.conflict = m.conflict;
    return out;
}

}  // namespace kinloom::carddav
