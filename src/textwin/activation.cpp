// Window activation: saves the active windows when the application is left and
// brings them back on the pop-up message, read from a local per-user endpoint.
#include "textwin/activation.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "shell/state.h"
#include "textwin/wdoform.h"

namespace
{

// The module's state in one record; lm_activation_remove puts it back to how
// the program starts. Guarded pointers: a window saved here may be closed
// before the message comes.
struct ActivationState {
    QPointer<QWidget> saved_form;
    QPointer<QWidget> saved_control;
    QPointer<QWidget> saved_popup;
    QPointer<QLocalServer> server;
    QMetaObject::Connection state_watch;
};
ActivationState activation;
auto& saved_form = activation.saved_form;
auto& saved_control = activation.saved_control;
auto& saved_popup = activation.saved_popup;
auto& server = activation.server;
auto& state_watch = activation.state_watch;

// A message is one code and an optional line end: "33173" or "0x8195".
constexpr qsizetype max_message = 8;
constexpr int max_peers = 4;
constexpr int peer_timeout_ms = 2000;

TWdoForm* form_of(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* f = qobject_cast<TWdoForm*>(w))
            return f;
    return nullptr;
}

// Keeps to letters, digits and a few marks so a user name cannot shape a path.
QString safe_user()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = QDir::home().dirName();
    QString out;
    for (QChar c : user)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-' || c == '.')
            out += c;
    return out.isEmpty() ? QStringLiteral("user") : out.left(32);
}

void serve(QLocalSocket* peer)
{
    auto buffer = std::make_shared<QByteArray>();
    auto finish = [peer, buffer](bool complete) {
        peer->disconnect(); // no second ending from the signals below
        QByteArray text = *buffer;
        peer->abort();
        peer->deleteLater();
        if (complete)
            lm_activation_message(text);
    };
    QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, buffer, finish] {
        // Never more than one message's worth: anything longer is not a message.
        buffer->append(peer->read(max_message + 1 - buffer->size()));
        if (buffer->size() > max_message)
            finish(false);
        else if (buffer->endsWith('\n'))
            finish(true);
    });
    QObject::connect(peer, &QLocalSocket::disconnected, peer, [peer, buffer, finish] {
        buffer->append(peer->read(max_message + 1 - buffer->size()));
        finish(buffer->size() <= max_message);
    });
    // A peer that says nothing is not kept waiting on.
    QTimer::singleShot(peer_timeout_ms, peer, [finish] { finish(false); });
    if (peer->bytesAvailable() > 0)
        emit peer->readyRead();
}

void accept_peers()
{
    while (server && server->hasPendingConnections()) {
        QLocalSocket* peer = server->nextPendingConnection();
        if (server->findChildren<QLocalSocket*>().size() > max_peers) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        serve(peer);
    }
}

// Listens on name; a stale endpoint left by a copy that died is taken over,
// one held by a running copy is left alone. The check comes first because
// listening with access options replaces an endpoint that is in use.
int listen_on(const QString& name)
{
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return -1;
        }
    }
    QLocalServer::removeServer(name);
    server = new QLocalServer(qApp);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server, &QLocalServer::newConnection, server, accept_peers);
    if (server->listen(name))
        return 0;
    delete server;
    return -1;
}

} // namespace

QString lm_activation_endpoint()
{
    return QStringLiteral("%1-%2").arg(
        LmLanguage == 1 ? QStringLiteral("pricora") : QStringLiteral("pricorah"), safe_user());
}

int lm_activation_install(const char* name)
{
    lm_activation_remove();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return -1;
    state_watch = QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                                   [](Qt::ApplicationState state) {
                                       if (state != Qt::ApplicationActive)
                                           lm_activation_save();
                                   });
    return listen_on(name ? QString::fromLocal8Bit(name) : lm_activation_endpoint());
}

void lm_activation_remove()
{
    QObject::disconnect(state_watch);
    delete server;
    saved_form = nullptr;
    saved_control = nullptr;
    saved_popup = nullptr;
}

void lm_activation_save()
{
    QWidget* control = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    QWidget* form = form_of(control);
    if (!form)
        form = form_of(active);
    if (!form)
        form = active; // a window of Qt's own, such as a file dialog
    saved_form = form;
    saved_control = control;
    // A modal or popup window stands over the form; none means the form is on top.
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        popup = QApplication::activeModalWidget();
    saved_popup = popup;
}

void lm_popup_window()
{
    // Restore the application: its minimized top-level windows come back.
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w->isVisible() && w->isMinimized())
            w->showNormal();
    if (saved_form) {
        QWidget* top = saved_form->window();
        top->raise();
        top->activateWindow();
        saved_form->repaint();
        saved_form->setFocus(Qt::ActiveWindowFocusReason);
    }
    if (saved_control && saved_control->isVisible())
        saved_control->setFocus(Qt::ActiveWindowFocusReason);
    if (saved_popup && saved_popup->isVisible() && saved_popup != saved_form) {
        saved_popup->raise();
        saved_popup->activateWindow();
    }
}

int lm_activation_message(const QByteArray& text)
{
    QByteArray code = text;
    if (code.endsWith('\n'))
        code.chop(1);
    if (code.endsWith('\r'))
        code.chop(1);
    if (code != QByteArray::number(LM_POPUP_MESSAGE) &&
        code.toLower() != "0x" + QByteArray::number(LM_POPUP_MESSAGE, 16))
        return -1;
    lm_popup_window();
    return 0;
}
