// Settings under the product's key, against private folders only.
#include "platform/settings.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

// The group that LM_SECTION_GENERAL maps to; stored keys read as "<group>/<name>".
const QString kGeneral = QStringLiteral("כללי");

class Settings : public ::testing::Test
{
  protected:
    // Each test gets fresh user and system folders and points the settings functions at them, so
    // values cannot leak between tests.
    void SetUp() override
    {
        user_dir_ = testsupport::temp_dir();
        system_dir_ = testsupport::temp_dir();
        lm_settings_redirect(user_dir_.c_str(), system_dir_.c_str());
    }

    // What is stored, seen from outside the functions under test.
    static std::unique_ptr<QSettings> store(QSettings::Scope scope)
    {
        // Opens the INI store the functions under test use. With fallbacks disabled, a user-scope
        // read never returns a system-scope value.
        auto s = std::make_unique<QSettings>(QSettings::IniFormat, scope, "PRICORA", "PRICORAPRO");
        s->setFallbacksEnabled(false);
        return s;
    }
    static void put(QSettings::Scope scope, const QString& key, const QString& text)
    {
        auto s = store(scope);
        s->setValue(key, text);
        // sync puts the value on disk before the function under test reads it.
        s->sync();
    }
    static QVariant get(QSettings::Scope scope, const QString& key)
    {
        return store(scope)->value(key);
    }

    std::string user_dir_, system_dir_;
};

TEST_F(Settings, IntegerReads)
{
    struct Case {
        const char* stored; // null: missing
        int create;
        int value_after;
        int rc;
        const char* stored_after; // null: still missing
    };
    // Text that parses as an int is used, with surrounding blanks allowed. Text that does not
    // parse or overflows int yields 0 with rc 0 and is left as stored. Empty or missing text
    // returns -1 and keeps the caller's 99, and with create it writes 99.
    const Case cases[] = {
        {"42", 0, 42, 0, "42"},        {"-5", 1, -5, 0, "-5"},
        {" 7 ", 0, 7, 0, " 7 "},       {"abc", 0, 0, 0, "abc"},
        {"12abc", 0, 0, 0, "12abc"},   {"2147483648", 0, 0, 0, "2147483648"},
        {"", 0, 99, -1, ""},   // empty behaves as missing
        {"", 1, 99, -1, "99"}, // and is overwritten by the default
        {nullptr, 0, 99, -1, nullptr}, {nullptr, 1, 99, -1, "99"},
    };
    // Each row uses its own name so earlier rows cannot affect later ones in the shared store.
    int row = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("Value%1").arg(row++);
        const QString key = kGeneral + "/" + name;
        if (c.stored)
            put(QSettings::UserScope, key, QString::fromUtf8(c.stored));
        int value = 99;
        const int rc =
            GetIntDataRegX(LM_SECTION_GENERAL, name.toUtf8().constData(), &value, c.create);
        const std::string what = std::string("stored ") + (c.stored ? c.stored : "(missing)") +
                                 ", create " + std::to_string(c.create);
        EXPECT_EQ(rc, c.rc) << what;
        EXPECT_EQ(value, c.value_after) << what;
        const QVariant after = get(QSettings::UserScope, key);
        if (c.stored_after)
            EXPECT_EQ(after.toString().toStdString(), c.stored_after) << what;
        else
            EXPECT_FALSE(after.isValid()) << what;
    }
}

// A write without create fails while the section is absent, and nothing is stored. Once the
// section exists, later writes need no create.
TEST_F(Settings, MissingKeyIsNotCreatedWithoutCreate)
{
    int value = 3;
    EXPECT_EQ(GetIntDataRegX(LM_SECTION_GENERAL, "AdvancedNT", &value, 0), -1);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(SetIntDataRegX(LM_SECTION_GENERAL, "DisplayWidth", 1024, 0), -1);
    EXPECT_TRUE(store(QSettings::UserScope)->allKeys().isEmpty());

    EXPECT_EQ(SetIntDataRegX(LM_SECTION_GENERAL, "DisplayWidth", 1024, 1), 0);
    EXPECT_EQ(get(QSettings::UserScope, kGeneral + "/DisplayWidth").toString(), "1024");
    // the section exists now, so a write without create goes through
    EXPECT_EQ(SetIntDataRegX(LM_SECTION_GENERAL, "DisplayHeight", 768, 0), 0);
    EXPECT_EQ(get(QSettings::UserScope, kGeneral + "/DisplayHeight").toString(), "768");
    EXPECT_TRUE(store(QSettings::UserScope)->childGroups().contains(kGeneral));
}

// Names are trimmed before use. A name that is blank after trimming, or null, is refused with -1.
TEST_F(Settings, NamesAreTrimmed)
{
    EXPECT_EQ(SetIntDataRegX(LM_SECTION_GENERAL, "  AdvancedNT ", 5, 1), 0);
    int value = 0;
    EXPECT_EQ(GetIntDataRegX(LM_SECTION_GENERAL, "AdvancedNT", &value, 0), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(SetIntDataRegX(LM_SECTION_GENERAL, "   ", 5, 1), -1);
    EXPECT_EQ(GetIntDataRegX(LM_SECTION_GENERAL, nullptr, &value, 1), -1);
}

TEST_F(Settings, StringReadsAndMachineFallback)
{
    const std::string key = LM_PRODUCT_KEY LM_SECTION_GENERAL;
    const QString value = kGeneral + "/DevadiZi";
    struct Case {
        const char* user;    // null: missing (the key still holds another value)
        const char* machine; // null: missing
        int create, fallback;
        const char* buffer_before;
        const char* buffer_after;
        int rc;
        const char* user_after;
    };
    // A non-empty user value is returned. Otherwise, with create, the buffer's text is written as
    // the user value. A non-empty default then ends the search with -1, while an empty one lets
    // the fallback read the machine value. An empty machine value leaves the buffer as it was,
    // with -1.
    const Case cases[] = {
        {"C:/pdf", "D:/m", 0, 1, "", "C:/pdf", 0, "C:/pdf"}, // the user's value wins
        {nullptr, "D:/m", 0, 1, "", "D:/m", 0, nullptr},     // found through the fallback
        {nullptr, "D:/m", 0, 0, "", "", -1, nullptr},        // no fallback asked
        {"", "D:/m", 0, 1, "", "D:/m", 0, ""},               // empty counts as missing
        {nullptr, "D:/m", 1, 1, "", "D:/m", 0, ""},          // the empty default is written first
        {nullptr, "D:/m", 1, 1, "E:/own", "E:/own", -1,
         "E:/own"}, // a default keeps the fallback away
        {nullptr, "", 0, 1, "keep", "keep", -1, nullptr},
        {"מחיר/הצעות", nullptr, 0, 0, "", "מחיר/הצעות", 0, "מחיר/הצעות"},
    };
    for (const auto& c : cases) {
        auto u = store(QSettings::UserScope);
        u->clear();
        // Another name keeps the group present, so a missing value is tested apart from a missing
        // key, which MissingUserKeyReadsMachineWide shows behaves differently.
        u->setValue(kGeneral + "/Other", "x"); // the key itself exists
        if (c.user)
            u->setValue(value, QString::fromUtf8(c.user));
        u->sync();
        u.reset();
        auto m = store(QSettings::SystemScope);
        m->clear();
        if (c.machine)
            m->setValue(value, QString::fromUtf8(c.machine));
        m->sync();
        m.reset();

        char buffer[64];
        // The buffer's starting text is the default the function may write back.
        std::strcpy(buffer, c.buffer_before);
        const int rc =
            GetStrDataRegXX(key.c_str(), "DevadiZi", buffer, sizeof buffer, c.create, c.fallback);
        const std::string what = std::string("user ") + (c.user ? c.user : "(missing)") +
                                 ", machine " + (c.machine ? c.machine : "(missing)") +
                                 ", create " + std::to_string(c.create) + ", fallback " +
                                 std::to_string(c.fallback) + ", buffer '" + c.buffer_before + "'";
        EXPECT_STREQ(buffer, c.buffer_after) << what;
        EXPECT_EQ(rc, c.rc) << what;
        const QVariant after = get(QSettings::UserScope, value);
        if (c.user_after)
            EXPECT_EQ(after.toString().toStdString(), c.user_after) << what;
        else
            EXPECT_FALSE(after.isValid()) << what;
        // the machine-wide settings are only ever read
        const QVariant machine_after = get(QSettings::SystemScope, value);
        if (c.machine)
            EXPECT_EQ(machine_after.toString().toStdString(), c.machine) << what;
        else
            EXPECT_FALSE(machine_after.isValid()) << what;
    }
}

// A user key that does not exist sends the read to the machine-wide settings
// even without the fallback flag.
TEST_F(Settings, MissingUserKeyReadsMachineWide)
{
    // With no user settings at all, the read goes to the system scope although create and fallback
    // are both 0, and the user store stays empty.
    put(QSettings::SystemScope, "Start/WorkDir", "/srv/tenders");
    char buffer[64] = "";
    EXPECT_EQ(
        GetStrDataRegByRootKey("\\PRICORAPRO", "\\Start", "WorkDir", buffer, sizeof buffer, 0, 0),
        0);
    EXPECT_STREQ(buffer, "/srv/tenders");
    EXPECT_TRUE(store(QSettings::UserScope)->allKeys().isEmpty());
}

TEST_F(Settings, RootKeyPathIsTheProductKey)
{
    put(QSettings::UserScope, kGeneral + "/DevadiZi", "/home/u/pdf");
    char buffer[32] = "";
    // A trailing backslash on the root path still finds the value stored under kGeneral.
    EXPECT_EQ(GetStrDataRegByRootKey("\\PRICORAPRO\\", LM_SECTION_GENERAL, "DevadiZi", buffer,
                                     sizeof buffer, 0, 0),
              0);
    EXPECT_STREQ(buffer, "/home/u/pdf");
    char other[32] = "";
    // Null root and path fail with -1 and leave the buffer unchanged.
    EXPECT_EQ(GetStrDataRegByRootKey(nullptr, nullptr, "DevadiZi", other, sizeof other, 0, 0), -1);
    EXPECT_STREQ(other, "");
}

TEST_F(Settings, LongValuesAreCutAtACharacterBoundary)
{
    // The copy never splits a UTF-8 sequence, so at size 5 it stops after "abc". buffer[5] staying
    // 'x' shows nothing is written past the size given. Size 1 yields an empty string with rc 0,
    // and size 0 is refused.
    put(QSettings::UserScope, kGeneral + "/Folder", QStringLiteral("abcאבג"));
    char buffer[6];
    std::memset(buffer, 'x', sizeof buffer);
    const std::string key = LM_PRODUCT_KEY LM_SECTION_GENERAL;
    EXPECT_EQ(GetStrDataRegXX(key.c_str(), "Folder", buffer, 5, 0, 0), 0);
    EXPECT_STREQ(buffer, "abc"); // "א" is two bytes and would not fit with the NUL
    EXPECT_EQ(buffer[5], 'x');
    char tiny[1] = {'q'};
    EXPECT_EQ(GetStrDataRegXX(key.c_str(), "Folder", tiny, 1, 0, 0), 0);
    EXPECT_EQ(tiny[0], '\0');
    EXPECT_EQ(GetStrDataRegXX(key.c_str(), "Folder", tiny, 0, 0, 0), -1);
}

// Writes to a folder that cannot exist fail quietly and change nothing.
TEST_F(Settings, ErrorsAreSwallowed)
{
    // A plain file stands where the settings folder would have to be created, so creating it must
    // fail.
    const std::string blocked = user_dir_ + "/file";
    QFile f(QString::fromStdString(blocked));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const std::string inside = blocked + "/settings";
    lm_settings_redirect(inside.c_str(), inside.c_str());

    // Each call returns -1 and leaves its output untouched, even with create and fallback set, and
    // nothing appears at the blocked path.
    EXPECT_EQ(SetIntDataRegX(LM_SECTION_GENERAL, "DisplayWidth", 800, 1), -1);
    int value = 12;
    EXPECT_EQ(GetIntDataRegX(LM_SECTION_GENERAL, "DisplayWidth", &value, 1), -1);
    EXPECT_EQ(value, 12);
    char buffer[16] = "same";
    EXPECT_EQ(
        GetStrDataRegXX(LM_PRODUCT_KEY LM_SECTION_GENERAL, "DevadiZi", buffer, sizeof buffer, 1, 1),
        -1);
    EXPECT_STREQ(buffer, "same");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(inside)));
}

} // namespace
