// The address-book sync against a real server (bench/run starts Radicale on
// loopback), each figure beside its floor from the same run:
// - the first upload of N contacts, beside the same PUTs made by a bare
//   libcurl loop into a second, equally empty address book;
// - pulling N changed cards, beside the same addressbook-multiget requests
//   made bare;
// - a sync with nothing changed: its time and how many requests it made.
//
//   carddav_bench URL USER PASSWORD BOOK_HREF FLOOR_BOOK_HREF [N]
//
// Prints "upload ours MS floor MS", "pull ours MS floor MS listing MS",
// "unchanged MS requests K".
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "carddav/card_fields.hpp"
#include "carddav/client.hpp"
#include "carddav/sync.hpp"
#include "carddav/url.hpp"
#include "db/carddav.hpp"
#include "db/database.hpp"
#include "db/import.hpp"

namespace {

using namespace kinloom;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

size_t ignore_body(char*, size_t size, size_t count, void*) { return size * count; }
size_t keep_body(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The floor: one easy handle, Basic sent with the first request, no parsing.
class Bare {
public:
    Bare(const std::string& user, const std::string& password) : h_(curl_easy_init()) {
        user_ = user;
        password_ = password;
    }
    ~Bare() { curl_easy_cleanup(h_); }

    long send(const char* method, const std::string& url, const std::string& body,
              const std::vector<std::string>& headers, std::string* out = nullptr) {
        curl_easy_reset(h_);
        curl_easy_setopt(h_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h_, CURLOPT_USERNAME, user_.c_str());
        curl_easy_setopt(h_, CURLOPT_PASSWORD, password_.c_str());
        curl_easy_setopt(h_, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(h_, CURLOPT_CUSTOMREQUEST, method);
        curl_easy_setopt(h_, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(h_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, out ? keep_body : ignore_body);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, out);
        curl_slist* list = curl_slist_append(nullptr, "Expect:");
        for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
        curl_easy_setopt(h_, CURLOPT_HTTPHEADER, list);
        long status = 0;
        if (curl_easy_perform(h_) == CURLE_OK) curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(list);
        return status;
    }

private:
    CURL* h_;
    std::string user_, password_;
};

carddav::CardFields fields_of(int i) {
    carddav::CardFields f;
    char name[32], phone[32];
    std::snprintf(name, sizeof name, "联系人%05d", i);
    std::snprintf(phone, sizeof phone, "139%08d", i);
    f.name = name;
    f.phone = phone;
    f.company = "长城公司";
    f.tags = {"同事"};
    return f;
}

int fail(const char* what) {
    std::fprintf(stderr, "carddav_bench: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return fail("usage: URL USER PASSWORD BOOK_HREF FLOOR_BOOK_HREF [N]");
    const std::string url = argv[1], user = argv[2], password = argv[3];
    const std::string book = carddav::as_collection(carddav::resolve(url, argv[4]));
    const std::string floor_book = carddav::as_collection(carddav::resolve(url, argv[5]));
    const int n = argc > 6 ? std::atoi(argv[6]) : 1000;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const auto dir = std::filesystem::temp_directory_path() / ("kinloom-carddav-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto db = Database::open((dir / "kinloom.db").string());
    if (!db) return fail("cannot open the store");
    db::ImportBatch batch;
    for (int i = 0; i < n; ++i) {
        carddav::CardFields f = fields_of(i);
        db::ImportContact c;
        c.record.id = "bench-" + std::to_string(i);
        c.record.name = f.name;
        c.record.phone = f.phone;
        c.record.company = f.company;
        c.record.tags = "同事";
        for (std::size_t k = 0; k < kContactsTable.columns.size(); ++k) {
            const std::string_view key = kContactsTable.columns[k].key;
            if (key == "id" || key == "name" || key == "phone" || key == "company" || key == "tags") c.given.set(k);
        }
        batch.contacts.push_back(std::move(c));
    }
    if (!db::import_records(*db, batch, false)) return fail("cannot import the contacts");
    if (!db::save_carddav_account(*db, {url, user, "-", argv[4], {}, {}, {}})) return fail("cannot save the account");

    auto transport = carddav::make_curl_transport({user, password});
    carddav::DavClient client(*transport);
    Bare bare(user, password);
    auto sync = [&](double& ms) -> bool {
        auto account = db::carddav_account(*db);
        if (!account || !*account) return false;
        const auto start = Clock::now();
        auto counts = carddav::sync_address_book(*db, client, book, (*account)->sync_token);
        ms = ms_since(start);
        if (!counts) std::fprintf(stderr, "carddav_bench: %s\n", counts.error().c_str());
        return counts.has_value();
    };

    // The floor's PUTs first: the same card texts the sync writes, into an equally empty book.
    std::vector<std::string> cards;
    for (int i = 0; i < n; ++i)
        cards.push_back(carddav::write_card("", fields_of(i), {"bench-" + std::to_string(i), "", carddav::rev_now()}));
    auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        long s = bare.send("PUT", floor_book + "bench-" + std::to_string(i) + ".vcf", cards[i],
                           {"Content-Type: text/vcard; charset=utf-8", "If-None-Match: *"});
        if (s != 201 && s != 204) return fail("a bare PUT was refused");
    }
    const double upload_floor = ms_since(start);
    double upload = 0;
    if (!sync(upload)) return fail("the first sync failed");
    std::printf("upload ours %.1f floor %.1f\n", upload, upload_floor);

    // Every card changed on the server, as a phone would.
    std::vector<std::string> hrefs;
    for (int i = 0; i < n; ++i) {
        carddav::CardFields f = fields_of(i);
        f.position = "经理";
        const std::string href = carddav::href_key(book) + "bench-" + std::to_string(i) + ".vcf";
        hrefs.push_back(href);
        if (bare.send("PUT", carddav::resolve(book, href),
                      carddav::write_card("", f, {"bench-" + std::to_string(i), "", carddav::rev_now()}),
                      {"Content-Type: text/vcard; charset=utf-8"}) /
                100 !=
            2)
            return fail("changing a card failed");
    }
    auto token_before = db::carddav_account(*db);
    if (!token_before || !*token_before) return fail("no account");
    const std::string token = (*token_before)->sync_token;
    double pull = 0;
    if (!sync(pull)) return fail("the pulling sync failed");
    // Beside the multigets, the sync-collection report from the same token:
    // the listing costs the server more than the cards do.
    start = Clock::now();
    {
        std::string out;
        const std::string body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" + token +
            "</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>";
        if (bare.send("REPORT", book, body, {"Content-Type: application/xml; charset=utf-8"}, &out) != 207)
            return fail("a bare sync-collection was refused");
    }
    const double listing_floor = ms_since(start);
    start = Clock::now();
    for (std::size_t at = 0; at < hrefs.size(); at += 100) {
        std::string body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<C:addressbook-multiget xmlns:D=\"DAV:\" "
            "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop><D:getetag/><C:address-data/></D:prop>";
        for (std::size_t i = at; i < std::min(hrefs.size(), at + 100); ++i) body += "<D:href>" + hrefs[i] + "</D:href>";
        body += "</C:addressbook-multiget>";
        std::string out;
        if (bare.send("REPORT", book, body, {"Depth: 1", "Content-Type: application/xml; charset=utf-8"}, &out) != 207)
            return fail("a bare multiget was refused");
    }
    const double pull_floor = ms_since(start);
    std::printf("pull ours %.1f floor %.1f listing %.1f\n", pull, pull_floor, listing_floor);

    // Our own writes of the last sync come back once with their ETags known; then nothing changes.
    double settle = 0, unchanged = 0;
    if (!sync(settle)) return fail("a settling sync failed");
    const int before = client.requests();
    if (!sync(unchanged)) return fail("the unchanged sync failed");
    std::printf("unchanged %.1f requests %d\n", unchanged, client.requests() - before);
    std::filesystem::remove_all(dir);
    return 0;
}
