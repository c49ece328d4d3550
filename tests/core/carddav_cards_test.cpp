// The card mapping and the three-way merge, without a server: what a card
// means in Kinloom's fields, what a write-back touches, and the merge rules.
#include <gtest/gtest.h>

#include "carddav/card_fields.hpp"
#include "carddav/merge.hpp"
#include "carddav/multistatus.hpp"
#include "carddav/vcard.hpp"

namespace kinloom::carddav {
namespace {

// Sets only the four fields the merge table varies; email, position, tags and dates keep their
// defaults.
CardFields fields(std::string name, std::string phone = "", std::string company = "", std::string notes = "") {
    CardFields f;
    f.name = std::move(name);
    f.phone = std::move(phone);
    f.company = std::move(company);
    f.notes = std::move(notes);
    return f;
}

CardFields read(std::string_view text) { return read_card(parse_vcard(text)); }

TEST(CardFields, AreReadFromTheFirstPreferredValuesAndEveryDateForm) {
    // The phone number is folded: a line break and the one space after it vanish, which joins 138
    // and 0000 without a gap. The three X-KINLOOM-DATE lines carry calendar and label as
    // parameters, as parts split by semicolons, and as the same parts with the semicolons escaped.
    const CardFields f = read(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nTEL;TYPE=WORK:010-1\r\nTEL;TYPE=CELL,PREF:+86 138\r\n"
        " 0000 0000\r\nEMAIL:a@x.org\r\nEMAIL;PREF=1:b@x.org\r\nORG:长城\\, 公司;研发部\r\nTITLE:经理\r\n"
        "CATEGORIES:朋友,同事\r\nCATEGORIES:朋友\r\nNOTE:第一行\\n第二行\r\nBDAY:19900815\r\n"
        "X-ANNIVERSARY:2016-05-20\r\nX-KINLOOM-DATE;X-CALENDAR=lunar;X-LABEL=生日:--0815\r\n"
        "X-KINLOOM-DATE:lunar-leap;--0410;忌日\r\nX-KINLOOM-DATE:lunar\\;--0101\\;满月\r\nEND:VCARD\r\n");
    EXPECT_EQ(f.name, "张三");
    // The second TEL wins over the first because of its PREF, as the second EMAIL does by PREF=1.
    EXPECT_EQ(f.phone, "+86 1380000 0000");
    EXPECT_EQ(f.email, "b@x.org");
    // An escaped comma belongs to the name, while a bare semicolon ends it: the department 研发部 is
    // not part of the company.
    EXPECT_EQ(f.company, "长城, 公司");
    EXPECT_EQ(f.position, "经理");
    EXPECT_EQ(f.tags, (std::vector<std::string>{"朋友", "同事"}));
    EXPECT_EQ(f.notes, "第一行\n第二行");
    // Dates are keyed by label, so BDAY and the lunar date labelled 生日 share one entry, joined by
    // 、. The compact 19900815 comes out with dashes, and a date without a year keeps month and day
    // only.
    const std::map<std::string, std::string> dates = {
        {"生日", "1990-08-15、农历 08-15"}, {"纪念日", "2016-05-20"}, {"忌日", "农历闰 04-10"}, {"满月", "农历 01-01"}};
    EXPECT_EQ(f.dates, dates);
}

TEST(CardFields, AWriteBackPatchesOnlyTheMappedPropertiesThatChanged) {
    const std::string photo = "PHOTO;ENCODING=b;TYPE=JPEG:QUJDRA==\r\n  QUJDRA==";
    const std::string before = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-1\r\nFN:张三\r\nN:张;三;;;\r\n" + photo +
                               "\r\nTEL;TYPE=CELL:+86 138 0000 0000\r\nitem1.TEL:010-1\r\nitem1.X-ABLabel:家\r\n"
                               "ORG:旧公司;研发部\r\nX-OTHER;X-P=\"a:b\":keep\r\nREV:2020\r\nEND:VCARD\r\n";
    // Starting from what the card says leaves the fields not set below equal to it, so they count
    // as unchanged.
    CardFields target = read(before);
    target.phone = "13800000000";  // the same number: its spelling on the card stays
    target.company = "新公司";
    target.position = "经理";
    // The first of the three values is the UID for a new card. This card has u-1 already, so
    // "ignored" must not turn up in the result.
    const std::string after = write_card(before, target, {"ignored", "", "20270105T140200Z"});
    // The photo is compared with its fold in place: a property that is not mapped has to come back
    // byte for byte, not unfolded and folded anew.
    EXPECT_NE(after.find(photo + "\r\n"), std::string::npos) << after;
    EXPECT_NE(after.find("TEL;TYPE=CELL:+86 138 0000 0000\r\n"), std::string::npos);
    EXPECT_NE(after.find("item1.TEL:010-1\r\nitem1.X-ABLabel:家\r\n"), std::string::npos);
    // Only the first part of ORG is the company; the department after the semicolon is carried
    // over from the old card.
    EXPECT_NE(after.find("ORG:新公司;研发部\r\n"), std::string::npos);
    EXPECT_NE(after.find("X-OTHER;X-P=\"a:b\":keep\r\n"), std::string::npos);
    EXPECT_NE(after.find("TITLE:经理\r\n"), std::string::npos);
    EXPECT_NE(after.find("UID:u-1\r\n"), std::string::npos);
    EXPECT_EQ(after.find("ignored"), std::string::npos);
    EXPECT_NE(after.find("REV:20270105T140200Z\r\nEND:VCARD\r\n"), std::string::npos);
    EXPECT_EQ(after.find("REV:2020"), std::string::npos);
    // Holds although the card still says +86 138 0000 0000 and the target 13800000000: same_fields
    // compares phones as numbers, not as text.
    EXPECT_TRUE(same_fields(read(after), target));
}

TEST(CardFields, ANewCardCarriesUidRevNameAndTheOwnDateForm) {
    CardFields f = fields("欧阳娜娜", "13800000000");
    f.tags = {"朋友", "a,b"};
    f.notes = "备注;一";
    // Year 0 means no year, written as --0815. The lunar date goes to the app's own property,
    // while the solar 纪念日 below has a standard one, ANNIVERSARY.
    add_date(f, {"生日", 0, 8, 15, true, false});
    add_date(f, {"纪念日", 2016, 5, 20, false, false});
    const std::string card = write_card("", f, {"c-1", "ou yang na na", "20270105T140200Z"});
    // 欧阳 is a surname of two characters, so the name splits after the second, and the reading "ou
    // yang na na" after its second syllable to match. Strings that span several lines also pin the
    // order of those properties.
    for (const char* line :
         {"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c-1\r\n", "FN:欧阳娜娜\r\nN:欧阳;娜娜;;;\r\n",
          "X-PHONETIC-FIRST-NAME:na na\r\n", "X-PHONETIC-LAST-NAME:ou yang\r\n", "TEL:13800000000\r\n",
          "CATEGORIES:朋友,a\\,b\r\n", "NOTE:备注\\;一\r\n", "X-KINLOOM-DATE;X-CALENDAR=lunar;X-LABEL=生日:--0815\r\n",
          "ANNIVERSARY:2016-05-20\r\n", "REV:20270105T140200Z\r\nEND:VCARD\r\n"})
        EXPECT_NE(card.find(line), std::string::npos) << line << "\n" << card;
    EXPECT_TRUE(same_fields(read(card), f));
}

TEST(CardFields, LongLinesAreFoldedWithoutSplittingACharacter) {
    CardFields f = fields("张三");
    // NOTE: and 70 x fill the first 75 bytes. The next line holds the fold's space, 30 x and 44
    // bytes more, and byte 44 falls inside the fifteenth character, at three bytes each: the
    // writer has to fold earlier there.
    f.notes =
        std::string(100, 'x') + std::string("长城长城长城长城长城长城长城长城长城长城长城长城长城长城长城长城长城");
    const std::string card = write_card("", f, {"c", "", "r"});
    std::size_t start = 0;
    while (start < card.size()) {
        std::size_t end = card.find("\r\n", start);
        // The limit is in bytes and leaves out the line break. The walk relies on the last line
        // ending in CRLF too.
        EXPECT_LE(end - start, 75u);
        start = end + 2;
    }
    EXPECT_EQ(read(card).notes, f.notes);
}

// One row of the merge table: base is the state both sides last agreed on, and a side has changed
// a field when it differs from base.
struct MergeCase {
    const char* what;
    CardFields base, local, remote;
    CardFields merged;
    bool conflict;
};

TEST(Merge, FollowsTheRulePerField) {
    // When both sides changed a field to different values, the local one stays and the other is
    // kept as a line in the notes, with conflict set. Three rows avoid that: equal phone numbers
    // are no difference, an emptied field yields to an edit, and notes are joined. An empty base
    // makes whatever either side holds an addition.
    const MergeCase cases[] = {
        {"nothing changed", fields("甲", "1"), fields("甲", "1"), fields("甲", "1"), fields("甲", "1"), false},
        {"changed here only", fields("甲", "1"), fields("甲", "2"), fields("甲", "1"), fields("甲", "2"), false},
        {"changed there only", fields("甲", "1"), fields("甲", "1"), fields("甲", "3"), fields("甲", "3"), false},
        {"the same number spelt two ways", fields("甲", "1"), fields("甲", "13800000000"),
         fields("甲", "+86 138-0000-0000"), fields("甲", "13800000000"), false},
        {"changed both ways", fields("甲", "", "旧"), fields("甲", "", "本机"), fields("甲", "", "手机"),
         fields("甲", "", "本机", "通讯录中的公司: 手机"), true},
        {"an edit beats emptying the field", fields("甲", "", "旧"), fields("甲", "", ""), fields("甲", "", "新"),
         fields("甲", "", "新"), false},
        {"a first pairing fills in what one side lacks", fields(""), fields("甲", "", "本机"), fields("甲", "139"),
         fields("甲", "139", "本机"), false},
        {"notes changed on both keep both", fields("甲", "", "", "旧"), fields("甲", "", "", "本机"),
         fields("甲", "", "", "手机"), fields("甲", "", "", "本机\n手机"), false},
    };
    for (const MergeCase& c : cases) {
        const MergeOutcome out = merge_fields(c.base, c.local, c.remote);
        EXPECT_TRUE(same_fields(out.fields, c.merged)) << c.what << ": " << fields_to_json(out.fields).dump();
        // Checked apart because same_fields accepts another spelling of the number; here the local
        // spelling itself must survive.
        EXPECT_EQ(out.fields.phone, c.merged.phone) << c.what;
        EXPECT_EQ(out.conflict, c.conflict) << c.what;
    }
}

TEST(Merge, TagsMergeAsSetsAndDatesAsFieldsNamedByTheirLabel) {
    CardFields base = fields("甲"), local = fields("甲"), remote = fields("甲");
    base.tags = {"朋友", "同事", "旧"};
    local.tags = {"朋友", "同事", "本机"};  // 旧 removed, 本机 added
    remote.tags = {"朋友", "旧", "手机"};   // 同事 removed, 手机 added
    base.dates["生日"] = "1990-08-15";
    local.dates["生日"] = "1990-08-16";
    remote.dates["生日"] = "1991-08-15";
    remote.dates["纪念日"] = "05-20";
    const MergeOutcome out = merge_fields(base, local, remote);
    // A removal on either side counts, so 旧 and 同事 both go though the other side still has them.
    // What is left keeps the local order, with the remote addition last.
    EXPECT_EQ(out.fields.tags, (std::vector<std::string>{"朋友", "本机", "手机"}));
    // 生日 changed on both sides, so the local date stays and the remote one moves to the notes. 纪念日
    // is new on one side only and is simply added.
    EXPECT_EQ(out.fields.dates.at("生日"), "1990-08-16");
    EXPECT_EQ(out.fields.dates.at("纪念日"), "05-20");
    EXPECT_EQ(out.fields.notes, "通讯录中的生日: 1991-08-15");
    EXPECT_TRUE(out.conflict);
}

TEST(Multistatus, IsReadByNamespaceWhateverThePrefixes) {
    const auto answer = parse_multistatus(
        "<?xml version=\"1.0\"?><x:multistatus xmlns:x=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
        "<x:response><x:href>/a/1.vcf</x:href><x:propstat><x:prop><x:getetag>\"e1\"</x:getetag>"
        "<c:address-data>BEGIN:VCARD&#13;\nEND:VCARD</c:address-data></x:prop><x:status>HTTP/1.1 200 OK</x:status>"
        "</x:propstat><x:propstat><x:prop><x:displayname/></x:prop><x:status>HTTP/1.1 404 Not Found</x:status>"
        "</x:propstat></x:response><x:response><x:href>/a/2.vcf</x:href><x:status>HTTP/1.1 404 Not Found</x:status>"
        "</x:response><x:response><x:href>/a/</x:href><x:propstat><x:prop><x:resourcetype><x:collection/>"
        "<c:addressbook/></x:resourcetype></x:prop></x:propstat></x:response><x:sync-token>t-2</x:sync-token>"
        "</x:multistatus>");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->responses.size(), 3u);
    EXPECT_EQ(answer->responses[0].etag, "\"e1\"");
    // The CR arrives as the reference &#13; because an XML parser turns a bare CRLF into a single
    // LF.
    EXPECT_EQ(answer->responses[0].address_data, "BEGIN:VCARD\r\nEND:VCARD");
    // The property sits in the propstat with status 404, so it must read as absent; the etag from
    // the 200 propstat of the same response still counts.
    EXPECT_FALSE(answer->responses[0].displayname);
    EXPECT_EQ(answer->responses[1].status, 404);
    // This propstat has no status at all, and its properties are taken all the same.
    EXPECT_TRUE(answer->responses[2].is_addressbook);
    EXPECT_EQ(answer->sync_token, "t-2");
    EXPECT_FALSE(parse_multistatus("<html>not found</html>"));
    // The entity names a local file whose text must not end up in the token. Refusing the document
    // passes, and so does an absent token or one without that text.
    EXPECT_FALSE(parse_multistatus("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><D:multistatus "
                                   "xmlns:D=\"DAV:\"><D:sync-token>&e;</D:sync-token></D:multistatus>")
                     .and_then([](const Multistatus& m) { return m.sync_token; })
                     .value_or("")
                     .starts_with("root:"));
}

}  // namespace
}  // namespace kinloom::carddav
