// Activation: the windows saved when the application is left come back on the
// pop-up routine, run directly or by a message on the local endpoint.
#include "entry/reset_state.h"
#include "shell/state.h"
#include "textwin/activation.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>

namespace
{

// Runs the event loop until cond holds or two seconds pass.
template <typename Cond> bool wait_for(Cond cond)
{
    // Each pass handles events for at most 20 ms, and cond is checked once more after the deadline
    // so the result reflects the final state.
    QDeadlineTimer deadline(2000);
    while (!cond() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}

class Activation : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        lm_reset_state();
        // Adding the process id keeps concurrent runs of this test binary from sharing one
        // endpoint name.
        name = QStringLiteral("pricora-test-activation-%1").arg(QCoreApplication::applicationPid());
        // Every test below relies on the endpoint installed under name, and send() connects to it.
        ASSERT_EQ(lm_activation_install(name.toLocal8Bit().constData()), 0);
        a = open_with_field(&edit_a);
        b = open_with_field(&edit_b);
    }
    void TearDown() override { lm_reset_state(); }

    int open_with_field(QLineEdit** edit)
    {
        // This opens a shown dialog window, and the line edit added to its form gives the focus a
        // concrete target.
        int w = wopen(2, 2, 10, 40, nullptr, W_DIALOG, 0, 0, 0, 0, 0);
        EXPECT_GT(w, 0);
        *edit = new QLineEdit(winfo[w].form);
        wshow(w);
        (*edit)->show();
        return w;
    }

    // Gives w's window the activation and its field the focus, as a click would.
    void focus(int w, QLineEdit* edit)
    {
        winfo[w].form->window()->activateWindow();
        edit->setFocus(Qt::MouseFocusReason);
        // Focus moves asynchronously, so the helper waits for it instead of checking at once.
        ASSERT_TRUE(wait_for([&] { return QApplication::focusWidget() == edit; }));
    }

    // The user left with A's field focused; B took the focus afterwards.
    void leave_from_a_then_focus_b()
    {
        focus(a, edit_a);
        // The save records A's field, and B then takes the focus so that a restore has to move it
        // back.
        lm_activation_save();
        focus(b, edit_b);
    }

    // Sends raw bytes to the endpoint and lets the program read them.
    void send(const QByteArray& bytes)
    {
        QLocalSocket peer;
        peer.connectToServer(name);
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write(bytes);
        peer.flush();
        // Disconnecting and waiting for the unconnected state ensures the bytes have left; the ten
        // extra event rounds let the program's side read them and act before the test checks the
        // focus.
        peer.disconnectFromServer();
        wait_for([&] { return peer.state() == QLocalSocket::UnconnectedState; });
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QString name;
    int a = 0, b = 0;
    QLineEdit* edit_a = nullptr;
    QLineEdit* edit_b = nullptr;
};

TEST_F(Activation, PopupRoutineGivesTheFocusBackToTheSavedControl)
{
    leave_from_a_then_focus_b();
    lm_popup_window();
    EXPECT_TRUE(wait_for([&] { return QApplication::focusWidget() == edit_a; }));
    // Besides the field, the saved window itself must become the active one.
    EXPECT_EQ(QApplication::activeWindow(), winfo[a].form->window());
}

TEST_F(Activation, SavedControlClosedInBetweenLeavesTheFocusOnTheForm)
{
    leave_from_a_then_focus_b();
    // With the saved control gone, the routine still activates A's window, and the focus must not
    // stay on B.
    delete edit_a;
    lm_popup_window();
    EXPECT_TRUE(wait_for([&] { return QApplication::activeWindow() == winfo[a].form->window(); }));
    EXPECT_NE(QApplication::focusWidget(), edit_b);
}

TEST_F(Activation, SavedFormClosedInBetweenChangesNothing)
{
    leave_from_a_then_focus_b();
    // Closing the saved window leaves nothing to restore, so B keeps the focus.
    wclose(a);
    lm_popup_window();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit_b);
}

TEST_F(Activation, NothingSavedChangesNothing)
{
    focus(b, edit_b);
    // With nothing saved, the routine leaves the focus where it is.
    lm_popup_window();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit_b);
}

TEST_F(Activation, MessageCodesAcceptedAndRefused)
{
    // A message is accepted with result 0 when it is 33173 in decimal, or the same value written
    // as 0x8195 with either prefix case, optionally followed by one "\n" or "\r\n". Everything
    // else returns -1: empty text, neighbouring values, a leading zero, spaces, a second newline,
    // hex digits without a prefix, or trailing text.
    const struct {
        const char* text;
        int result;
    } cases[] = {
        {"33173", 0},   {"0x8195", 0},     {"0X8195\r\n", 0}, {"33173\n", 0},   {"", -1},
        {"33172", -1},  {"033173", -1},    {"33173 ", -1},    {" 33173", -1},   {"0x8196", -1},
        {"331730", -1}, {"33173\n\n", -1}, {"8195", -1},      {"33173;rm", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lm_activation_message(QByteArray(c.text)), c.result) << '"' << c.text << '"';
}

TEST_F(Activation, MessageThroughTheEndpointRunsTheRoutine)
{
    // Each accepted form, sent through the endpoint, must bring the focus back to A's field.
    const QByteArray forms[] = {"33173", "33173\n", "0x8195"};
    for (const auto& text : forms) {
        leave_from_a_then_focus_b();
        send(text);
        EXPECT_TRUE(wait_for([&] { return QApplication::focusWidget() == edit_a; }))
            << text.constData();
    }
}

TEST_F(Activation, GarbageThroughTheEndpointIsIgnoredAndTheEndpointStaysUsable)
{
    // None of these inputs, including 4096 bytes, an embedded NUL and two messages in one send,
    // may move the focus off B.
    const QByteArray garbage[] = {
        "",
        "hello",
        "33174",
        "33173 33173",
        QByteArray(4096, '3'),
        QByteArray("3317\0"
                   "3",
                   6),
        "0x8195\n0x8195\n",
    };
    for (const auto& text : garbage) {
        leave_from_a_then_focus_b();
        send(text);
        EXPECT_EQ(QApplication::focusWidget(), edit_b) << text.left(20).toHex().constData();
    }
    // A good message still works afterwards.
    leave_from_a_then_focus_b();
    send("33173");
    EXPECT_TRUE(wait_for([&] { return QApplication::focusWidget() == edit_a; }));
}

TEST_F(Activation, PeerSendingMoreThanAMessageIsCutOff)
{
    // After 64 bytes are sent without a disconnect, the program's side must close the connection
    // itself, and the test waits to see that happen.
    QLocalSocket peer;
    peer.connectToServer(name);
    ASSERT_TRUE(peer.waitForConnected(1000));
    peer.write(QByteArray(64, '3'));
    peer.flush();
    EXPECT_TRUE(wait_for([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
}

TEST_F(Activation, EndpointHeldByARunningCopyIsLeftToIt)
{
    QString held = name + QStringLiteral("-held");
    QLocalServer other;
    ASSERT_TRUE(other.listen(held));
    // When another server is already listening on the name, install returns -1 and leaves that
    // server listening and reachable.
    EXPECT_EQ(lm_activation_install(held.toLocal8Bit().constData()), -1);
    EXPECT_TRUE(other.isListening());
    QLocalSocket peer;
    peer.connectToServer(held);
    EXPECT_TRUE(peer.waitForConnected(1000));
    EXPECT_TRUE(other.waitForNewConnection(1000));
}

#ifndef Q_OS_WIN
TEST_F(Activation, StaleEndpointOfACopyThatDiedIsTakenOver)
{
    QString stale = name + QStringLiteral("-stale");
    // An empty file is left in the temp directory under the endpoint's name, as a copy that died
    // would leave it, and install must still succeed over it.
    QFile leftover(QDir::tempPath() + QLatin1Char('/') + stale);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    ASSERT_EQ(lm_activation_install(stale.toLocal8Bit().constData()), 0);
    // The name is switched so that send() targets the endpoint that was taken over.
    name = stale;
    leave_from_a_then_focus_b();
    send("33173");
    EXPECT_TRUE(wait_for([&] { return QApplication::focusWidget() == edit_a; }));
}
#endif

TEST(ActivationEndpoint, NameFollowsTheEditionAndTheUser)
{
    // Edition 1 and edition 0 give the endpoint different prefixes.
    lm_set_edition(1);
    EXPECT_TRUE(lm_activation_endpoint().startsWith("pricora-"));
    lm_set_edition(0);
    EXPECT_TRUE(lm_activation_endpoint().startsWith("pricorah-"));
    lm_set_edition(1);
    const bool had_user = qEnvironmentVariableIsSet("USER");
    const QByteArray user = qgetenv("USER");
    // The slashes and the space in this user name are dropped, which gives "a..bc" after the
    // prefix.
    qputenv("USER", "a/../b c");
    EXPECT_EQ(lm_activation_endpoint(), QStringLiteral("pricora-a..bc"));
    // USER is restored, or unset if it was absent, so later tests see the environment unchanged.
    if (had_user)
        qputenv("USER", user);
    else
        qunsetenv("USER");
}

} // namespace
