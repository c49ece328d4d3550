/*
 * Checks and tidies a contact's date before it is stored, and hands reads and deletes straight to
 * the database layer. A save trims the label, checks the year and then the calendar, and the first
 * failure ends it under one shared prefix before the store is called.
 */
#include "contact_dates.hpp"

#include "../dates.hpp"
#include "../db/contact_dates.hpp"
#include "../ids.hpp"
#include "../tags.hpp"

namespace kinloom::commands {

namespace {

AppError invalid_date(const std::string& reason) { return AppError::invalid("日期无效: " + reason); }

}  // namespace

Result<ContactDate> save_contact_date(AppState& state, const SaveContactDateRequest& req) {
    const std::string_view label = trim_white_space(req.label);
    if (label.empty()) return std::unexpected(invalid_date("名称不能为空"));
    std::optional<int> year;
    if (req.year) {
        // The range is tested before the cast, so the conversion to int cannot change the value.
        if (*req.year < 1 || *req.year > 9999) return std::unexpected(invalid_date("年份应在 1 到 9999 之间"));
        year = static_cast<int>(*req.year);
    }
    if (auto problem = dates::date_problem(req.month, req.day, year, req.lunar, req.leap_month))
        return std::unexpected(invalid_date(*problem));

    // Without an id in the request one is made here, so the date carries an id either way and the
    // store needs the flag to tell a new row from an edit.
    const bool create = !req.id;
    ContactDate date{
        .id = create ? new_id() : *req.id,
        .contact_id = req.contact_id,
        .label = std::string(label),
        .month = req.month,
        .day = req.day,
        .year = year,
        .lunar = req.lunar,
        .leap_month = req.leap_month,
    };
    if (auto ok = db::save_contact_date(state.db, date, create); !ok) return std::unexpected(std::move(ok.error()));
    return date;
}

Result<std::vector<ContactDate>> get_contact_dates(AppState& state, const std::optional<std::string>& contact_id) {
    if (!contact_id) return db::contact_dates_of(state.db, std::nullopt);
    return db::contact_dates_of(state.db, std::string_view(*contact_id));
}

Status delete_contact_date(AppState& state, const std::string& id) { return db::delete_contact_date(state.db, id); }

}  // namespace kinloom::commands
