// Synthetic tenders of any size for benchmarks and list tests: chapters of a
// building job, items with descriptions of realistic lengths, notes,
// included items, items that take no price and a few priced ones.
#include "exchange/tender_json.h"

#include <QJsonArray>
#include <QStringList>
#include <random>

namespace
{

// Word lists for one language; tt_generate draws every title and description from them.
struct Words {
    // chapters, subs and sections title the M, R and T levels; an item's description is a verb, a
    // thing and up to three details, while notes and includes each serve as a whole description.
    QStringList chapters, subs, sections, verbs, things, details, notes, includes;
    // Fixed texts for the header and for the single discount line.
    QString name, line1, line2, discount, included_text;
};

Words english()
{
    Words w;
    w.chapters = {"Earthworks",
                  "Concrete works",
                  "Masonry",
                  "Waterproofing",
                  "Plumbing",
                  "Electrical installations",
                  "Plaster and finishes",
                  "Flooring and tiling",
                  "Carpentry and joinery",
                  "Metal works",
                  "Painting",
                  "Site development"};
    w.subs = {"Ground floor", "First floor",    "Second floor", "Roof",
              "Basement",     "External works", "Stair core",   "Parking area"};
    w.sections = {"Preparation", "Main works", "Additional works", "Supplies", "Finishing"};
    w.verbs = {"Supply and installation of",
               "Excavation for",
               "Casting of",
               "Construction of",
               "Demolition of",
               "Supply and laying of",
               "Filling with",
               "Fixing of",
               "Application of"};
    w.things = {"reinforced concrete B-30 foundation beams",
                "hollow concrete blocks 20 cm thick",
                "ceramic floor tiles 60/60 cm, first grade",
                "PVC drainage pipes diameter 110 mm",
                "cement plaster in two coats on internal walls",
                "steel reinforcement bars of any diameter",
                "bituminous waterproofing membrane 4 mm thick",
                "aluminium windows with double glazing",
                "selected granular fill compacted in layers of 20 cm",
                "acrylic paint in three coats on plastered surfaces",
                "copper cables 3 x 2.5 mm2 in conduits",
                "galvanised steel railings 110 cm high"};
    w.details = {"including all materials, labour and equipment",
                 "measured net according to the drawings",
                 "as detailed in the technical documents, chapter 02",
                 "including formwork, vibration and curing",
                 "including removal of surplus material to an approved dump site",
                 "up to a height of 3.50 m above floor level",
                 "with all fittings, connections and tests",
                 "according to the standard and the supervisor's instructions"};
    w.notes = {"Note: all prices include transport to the site and handling.",
               "Note: the quantities are approximate and will be measured on site.",
               "Note: the contractor shall coordinate the works with the other trades."};
    w.includes = {"Scaffolding for the works of this chapter",
                  "Protection of finished surfaces until handover",
                  "Cleaning of the site at the end of the works"};
    w.name = "Synthetic tender";
    w.line1 = "Residential building, 4 floors";
    w.line2 = "Bill of quantities for pricing";
    w.discount = "General discount";
    return w;
}

// The same lists in Hebrew, used when heb is set; the header's text_direction and every record's
// rtl flag follow heb too.
Words hebrew()
{
    Words w;
    w.chapters = {"עבודות עפר", "עבודות בטון", "עבודות בנייה", "איטום",
                  "אינסטלציה",  "מתקני חשמל",  "טיח וגמר",     "ריצוף וחיפוי",
                  "נגרות",      "מסגרות",      "צביעה",        "פיתוח האתר"};
    w.subs = {"קומת קרקע", "קומה א", "קומה ב", "גג", "מרתף", "עבודות חוץ", "חדר מדרגות", "חניה"};
    w.sections = {"הכנה", "עבודות עיקריות", "עבודות נוספות", "אספקה", "גמר"};
    w.verbs = {"אספקה והתקנה של", "חפירה עבור", "יציקת", "בניית", "הריסת",
               "אספקה והנחה של",  "מילוי ב",    "קיבוע", "מריחת"};
    w.things = {"קורות יסוד מבטון מזוין ב-30",         "בלוקי בטון חלולים בעובי 20 ס\"מ",
                "אריחי קרמיקה 60/60 ס\"מ סוג א",       "צינורות ניקוז PVC בקוטר 110 מ\"מ",
                "טיח צמנט בשתי שכבות על קירות פנים",   "מוטות זיון מפלדה בכל קוטר",
                "יריעות איטום ביטומניות בעובי 4 מ\"מ", "חלונות אלומיניום עם זיגוג כפול",
                "מצע סוג א מהודק בשכבות של 20 ס\"מ",   "צבע אקרילי בשלוש שכבות",
                "כבלי נחושת 3 x 2.5 ממ\"ר בצינורות",   "מעקות פלדה מגולוונת בגובה 110 ס\"מ"};
    w.details = {"כולל כל החומרים, העבודה והציוד",
                 "נמדד נטו לפי התכניות",
                 "כמפורט במפרט, פרק 02",
                 "כולל טפסות, רטט ואשפרה",
                 "כולל סילוק עודפים לאתר שפיכה מאושר",
                 "עד גובה 3.50 מ' מעל הרצפה",
                 "עם כל האביזרים, החיבורים והבדיקות",
                 "לפי התקן והוראות המפקח"};
    w.notes = {"הערה: כל המחירים כוללים הובלה לאתר.", "הערה: הכמויות משוערות וימדדו באתר.",
               "הערה: הקבלן יתאם את העבודות עם שאר הקבלנים."};
    w.includes = {"פיגומים לעבודות פרק זה", "הגנה על משטחים גמורים עד המסירה",
                  "ניקיון האתר בסיום העבודות"};
    w.name = "מכרז לדוגמה";
    w.line1 = "בניין מגורים, 4 קומות";
    w.line2 = "כתב כמויות לתמחור";
    w.discount = "הנחה כללית";
    return w;
}

// Units drawn for measured items; notes always get unit 6, which is not in this list.
const int units[] = {1, 2, 3, 4, 5, 9, 10, 11, 7, 24, 37, 34};

} // namespace

// Builds a source object for tt_records_from_json holding a header, settings, one discount line,
// levels and exactly count items (none when count is 0 or less); the same arguments repeat the
// same sequence of draws.
QJsonObject tt_generate(int count, int levels, unsigned seed, bool heb)
{
    // Every random choice comes from this one engine, so the order of the draws fixes the output.
    std::mt19937 rng(seed);
    // pick returns the element at rng() modulo the list's size.
    auto pick = [&](const QStringList& l) { return l.at(static_cast<int>(rng() % l.size())); };
    // range gives lo to hi inclusive: range(1, 6) takes rng() % 6 and adds 1.
    auto range = [&](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    Words w = heb ? hebrew() : english();
    // Any levels value other than 3 makes a two-level tender without T records.
    bool three = levels == 3;

    QJsonObject src;
    // The code and the number come from the seed: seed 1234567 gives code "G-34567" and number
    // 567.
    src.insert("header", QJsonObject{{"name", w.name},
                                     {"line1", w.line1},
                                     {"line2", w.line2},
                                     {"code", QString("G-%1").arg(seed % 100000)},
                                     {"number", static_cast<int>(seed % 1000)},
                                     {"report_flags", QJsonArray{1, 0}},
                                     {"text_direction", heb ? 1 : 0},
                                     {"levy_percent", 0.0},
                                     {"format_level", 3}});
    // The two width lists differ only in their fourth entry, which is 0 when no T records are
    // made.
    QJsonArray widths = three ? QJsonArray{0, 2, 2, 2, 3, 0} : QJsonArray{0, 2, 2, 0, 3, 0};
    src.insert("settings", QJsonObject{{"widths", widths},
                                       {"second_widths", QJsonArray{0, 2, 2, 2, 3, 0}},
                                       {"flags", QJsonArray{0, 3, 3, 3, 3, 0}},
                                       {"separator", "."},
                                       {"issuing_version", 2.90},
                                       {"text_metric", 7.0}});
    // A single 0 percent line; dec_discounts ends its list at the first 0 percent, so after a
    // round trip through records this pair comes back as raw records rather than as a line.
    src.insert("discount_lines", QJsonArray{QJsonObject{{"label", w.discount}, {"percent", 0.0}}});

    QJsonArray lv, items;
    int made = 0;
    // Group sizes grow with the tender so that numbers stay within a few digits.
    int per_section = count > 20000 ? 40 : 12;
    // Runs until count items exist; made is tested at every level, so generation can stop partway
    // through a chapter, leaving its last groups short.
    for (short ch = 1; made < count; ++ch) {
        QString chapter = pick(w.chapters);
        lv.append(QJsonObject{{"kind", "M"},
                              {"key", QJsonArray{0, ch, 0, 0, 0, 0}},
                              {"title", chapter},
                              {"rtl", heb}});
        // Each chapter gets 1 to 6 R records, each titled with the chapter's name and a part of
        // the building.
        int subs = range(1, 6);
        for (short sb = 1; sb <= subs && made < count; ++sb) {
            lv.append(QJsonObject{{"kind", "R"},
                                  {"key", QJsonArray{0, ch, sb, 0, 0, 0}},
                                  {"title", chapter + " - " + pick(w.subs)},
                                  {"rtl", heb}});
            // With three levels each R gets 1 to 5 T sections; otherwise there is one group with t
            // 0 and no T record.
            int secs = three ? range(1, 5) : 1;
            for (short sc = 1; sc <= secs && made < count; ++sc) {
                // t becomes the fourth key number of the group's items: the section number, or 0
                // in a two-level tender.
                short t = three ? sc : 0;
                if (three)
                    lv.append(QJsonObject{{"kind", "T"},
                                          {"key", QJsonArray{0, ch, sb, t, 0, 0}},
                                          {"title", pick(w.sections)},
                                          {"rtl", heb}});
                // With per_section 12 a group holds 4 to 24 items; with 40 it holds 13 to 80.
                int n = range(per_section / 3, per_section * 2);
                // it numbers the items within a group from 1, while made counts items across the
                // whole tender; both advance once per item.
                for (short it = 1; it <= n && made < count; ++it, ++made) {
                    QJsonObject item{{"key", QJsonArray{0, ch, sb, t, it, 0}}, {"rtl", heb}};
                    // One draw from 0 to 99 sets the item's kind: 0 to 5 a note (6%), 6 to 9
                    // included (4%), 10 to 12 no price (3%), 13 to 17 priced (5%), and the rest
                    // measured but left without a price.
                    int kind = range(0, 99);
                    if (kind < 6) { // a note
                        item.insert("unit", 6);
                        item.insert("description", pick(w.notes));
                    } else {
                        QString d = pick(w.verbs) + " " + pick(w.things);
                        // Up to 3 details are added: the second follows a line break, the others a
                        // comma, so with 3 the text is "verb thing, d1\nd2, d3".
                        int more = range(0, 3);
                        for (int i = 0; i < more; ++i)
                            d += (i == 1 ? "\n" : ", ") + pick(w.details);
                        // The unit is drawn by index from units.
                        item.insert("unit", units[rng() % (sizeof units / sizeof *units)]);
                        // Quantities run from 0.01 to 2500.00 in steps of 0.01.
                        item.insert("quantity", range(1, 250000) / 100.0);
                        // An included item keeps its drawn unit and quantity but takes an includes
                        // text in place of d.
                        if (kind < 10) {
                            item.insert("flags", 0x02); // included in other items
                            item.insert("description", pick(w.includes));
                        } else if (kind < 13) {
                            item.insert("flags", 0x10); // takes no price
                            item.insert("description", d);
                        } else {
                            item.insert("description", d);
                            // Only kinds 13 to 17 get a price, from 1.00 to 5000.00.
                            if (kind < 18)
                                item.insert("price", range(100, 500000) / 100.0);
                        }
                    }
                    items.append(item);
                }
            }
        }
    }
    src.insert("levels", lv);
    src.insert("items", items);
    return src;
}
