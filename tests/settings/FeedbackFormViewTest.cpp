/*
 * Checks when the feedback form lets a message be sent, what it sends and how it shows the
 * outcome. The fixture replaces the sending with a function that records the submission and keeps
 * the completion handler, so a test can look at the form while it waits and then answer with
 * success or failure. The other tests build the form from the stored settings: with no service,
 * with an address alone, or with a loopback server that receives a real request.
 */
#include "settings/FeedbackFormView.h"

#include "core/Defaults.h"
#include "support/LoopbackHttpServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace morwick;

namespace {

// A form whose sends wait in `pending` until the test answers them.
class FeedbackForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<FeedbackFormView>();
        form->resize(512, 240);
        // The form gets its send function before it is shown, so the fixture's tests don't depend
        // on a configured service. The function captures the fixture, which owns the form.
        form->setSubmit([this](const WebAPI::FeedbackSubmission& submission, QObject*, WebAPI::FeedbackHandler done) {
            sent.push_back(submission);
            // Keeping the handler instead of calling it leaves the form in its sending state until
            // answer() runs.
            pending = std::move(done);
        });
        form->show();
    }

    // Inserts at the cursor, so several calls in one test add to the text already there.
    void type(const QString& text)
    {
        form->messageView()->setFocus();
        form->messageView()->insertPlainText(text);
    }

    // Finishes the waiting send: a receipt without a failure, or a failure with status 500 and no
    // receipt.
    void answer(bool accepted)
    {
        // Stops this helper if nothing was sent; the calling test goes on.
        ASSERT_TRUE(pending);
        WebAPI::FeedbackHandler done = std::move(pending);
        // Moving doesn't promise to leave the handler empty, so it is cleared by hand. A second
        // answer() without a new send then fails at the check above. Clearing comes before the
        // call, so a send started by the handler could store its own.
        pending = nullptr;
        if (accepted)
            done({WebAPI::FeedbackReceipt{5}, {}});
        else
            done({std::nullopt, WebAPI::Failure{WebAPI::Failure::Kind::badStatus, 500, {}}});
    }

    std::unique_ptr<FeedbackFormView> form;
    std::vector<WebAPI::FeedbackSubmission> sent;
    WebAPI::FeedbackHandler pending;
};

} // namespace

TEST_F(FeedbackForm, BlanksAndLineBreaksNeverEnableSend)
{
    EXPECT_FALSE(form->sendButton()->isEnabled());
    EXPECT_EQ(form->messageView()->placeholderText(), QStringLiteral("A bug, a feature request, or anything else."));
    EXPECT_EQ(form->emailField()->placeholderText(), QStringLiteral("Email (optional)"));
    // Blanks, tabs and line breaks count as no message.
    type(QStringLiteral("  \n\t \n"));
    EXPECT_FALSE(form->sendButton()->isEnabled());
    form->emailField()->setText(QStringLiteral("me@example.org"));
    // An address alone doesn't make up for a missing message.
    EXPECT_FALSE(form->sendButton()->isEnabled());
    // Calls send() directly, past the disabled button, so the method needs its own check for an
    // empty message.
    form->send();
    EXPECT_TRUE(sent.empty());
    // The "x" joins the blanks already typed; one visible character is enough.
    type(QStringLiteral("x"));
    EXPECT_TRUE(form->sendButton()->isEnabled());
}

TEST_F(FeedbackForm, SendingLocksTheFormAndSendsTheMessageAsTyped)
{
    type(QStringLiteral("\nIt broke.\n"));
    form->emailField()->setText(QStringLiteral("  me@example.org  "));
    QTest::mouseClick(form->sendButton(), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    // The line breaks around the message are kept, though the check for an empty message ignores
    // them.
    EXPECT_EQ(sent[0].message, QStringLiteral("\nIt broke.\n"));
    // Unlike the message, the address is trimmed.
    EXPECT_EQ(sent[0].email, QStringLiteral("me@example.org"));
    EXPECT_EQ(form->statusLabel()->text(), QStringLiteral("Sending…"));
    // Locking the button and both fields keeps a second send from starting and the text from
    // changing while the first one is open.
    EXPECT_FALSE(form->sendButton()->isEnabled());
    EXPECT_TRUE(form->messageView()->isReadOnly());
    EXPECT_FALSE(form->emailField()->isEnabled());
}

TEST_F(FeedbackForm, AnAcceptedMessageEmptiesTheFormAndKeepsTheAddress)
{
    type(QStringLiteral("Thanks"));
    form->emailField()->setText(QStringLiteral("me@example.org"));
    form->send();
    answer(true);
    EXPECT_EQ(form->statusLabel()->text(), QStringLiteral("Thanks — sent."));
    EXPECT_TRUE(form->messageView()->toPlainText().isEmpty());
    EXPECT_FALSE(form->messageView()->isReadOnly());
    EXPECT_TRUE(form->emailField()->isEnabled());
    EXPECT_EQ(form->emailField()->text(), QStringLiteral("me@example.org"));
    // The message is empty again, so the button stays off although the form is unlocked.
    EXPECT_FALSE(form->sendButton()->isEnabled());
    // Typing again shows that the form can be used for a second message.
    type(QStringLiteral("More"));
    EXPECT_TRUE(form->sendButton()->isEnabled());
}

TEST_F(FeedbackForm, AFailedSendKeepsEverythingForAnotherTry)
{
    type(QStringLiteral("Hello"));
    form->send();
    answer(false);
    EXPECT_EQ(form->statusLabel()->text(), QStringLiteral("Couldn’t send — check your connection and try again."));
    // The text survives a failure, so the button is on again at once and nothing has to be
    // retyped.
    EXPECT_EQ(form->messageView()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_TRUE(form->sendButton()->isEnabled());
    EXPECT_FALSE(form->messageView()->isReadOnly());
    EXPECT_TRUE(form->emailField()->isEnabled());
}

TEST_F(FeedbackForm, AnOutcomeAfterTheFormIsGoneChangesNothing)
{
    type(QStringLiteral("Hello"));
    form->send();
    // The handler lives in the fixture and so outlasts the form. Calling it afterwards must not
    // reach into the destroyed widgets.
    form.reset();
    answer(true);
    SUCCEED();
}

// A build with no service says so calmly and offers no Send: nothing typed
// or clicked reaches the network or claims a connection problem.
TEST(FeedbackFormDefault, WithoutAServiceTheFormSaysFeedbackIsNotSetUpAndOffersNoSend)
{
    morwick::test::LoopbackHttpServer server;
    FeedbackFormView form;
    form.resize(512, 240);
    form.show();
    // The form has to be on screen before visibility is checked and keys and clicks are simulated.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QString notSetUp = QStringLiteral("Sending feedback isn’t set up in this build.");
    EXPECT_FALSE(form.canSend());
    EXPECT_EQ(form.statusLabel()->text(), notSetUp);
    EXPECT_TRUE(form.statusLabel()->isVisible());
    EXPECT_FALSE(form.sendButton()->isEnabled());
    EXPECT_EQ(form.sendButton()->toolTip(), notSetUp);

    // What is typed stays (it can be copied into a mail), but goes nowhere.
    QTest::keyClicks(form.messageView(), QStringLiteral("Hello"));
    EXPECT_EQ(form.messageView()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_FALSE(form.sendButton()->isEnabled());
    QTest::mouseClick(form.sendButton(), Qt::LeftButton);
    // Tries the method as well as the click, since the two can be guarded separately.
    form.send();
    // Lets queued events run first, so that a late change of the status would be seen below.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.statusLabel()->text(), notSetUp);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Only an address with a token is a service; either alone is none.
TEST(FeedbackFormDefault, AnAddressWithoutATokenIsNoService)
{
    // The address is stored before the form is built, because the form is asked right after its
    // construction whether it can send.
    Defaults::store().setString(WebAPI::baseURLKey, QStringLiteral("https://feedback.example.org"));
    FeedbackFormView form;
    EXPECT_FALSE(form.canSend());
    EXPECT_EQ(form.statusLabel()->text(), QStringLiteral("Sending feedback isn’t set up in this build."));
}

// A service given later (tests, embedding) brings the form back to life.
TEST(FeedbackFormDefault, GivingTheFormASendMakesItUsable)
{
    FeedbackFormView form;
    ASSERT_FALSE(form.canSend());
    // A function that does nothing is enough: the form goes by having one, not by what it does.
    // The status text and the tooltip about the missing service have to go with it.
    form.setSubmit([](const WebAPI::FeedbackSubmission&, QObject*, WebAPI::FeedbackHandler) {});
    EXPECT_TRUE(form.statusLabel()->text().isEmpty());
    EXPECT_TRUE(form.sendButton()->toolTip().isEmpty());
    form.messageView()->setPlainText(QStringLiteral("Hello"));
    EXPECT_TRUE(form.sendButton()->isEnabled());
}

TEST(FeedbackFormDefault, WithAServiceTheMessageReachesIt)
{
    morwick::test::LoopbackHttpServer server;
    // The answer is set up before the click, so it is ready when the request arrives.
    server.respond(201, R"({"id":12})");
    // Address and token are both stored before the form is built, and canSend() is true without a
    // call to setSubmit().
    Defaults::store().setString(WebAPI::baseURLKey, server.url().toString());
    Defaults::store().setString(WebAPI::clientTokenKey, QStringLiteral("t0ken"));
    FeedbackFormView form;
    EXPECT_TRUE(form.canSend());
    EXPECT_TRUE(form.statusLabel()->text().isEmpty());
    form.messageView()->setPlainText(QStringLiteral("Hello"));
    EXPECT_TRUE(form.sendButton()->isEnabled());
    // A blank address is trimmed to nothing, and the last check expects the field to be missing
    // from the body, not sent empty.
    form.emailField()->setText(QStringLiteral(" "));
    QTest::mouseClick(form.sendButton(), Qt::LeftButton);
    // The request takes a real round trip over the loopback server, so the test waits for the
    // status text instead of reading it at once.
    ASSERT_EVENTUALLY_WITHIN(form.statusLabel()->text() == QStringLiteral("Thanks — sent."), 30000);
    // Exactly one request may arrive, and first() below needs the list to hold one.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, "/api/v1/feedback");
    EXPECT_EQ(server.requests().first().headers.value("x-morwick-client-token"), "t0ken");
    // The fields sit inside a "feedback" object, so the body has the form {"feedback": {"message":
    // "Hello"}}.
    const QJsonObject message =
        QJsonDocument::fromJson(server.requests().first().body).object().value(QStringLiteral("feedback")).toObject();
    EXPECT_EQ(message.value(QStringLiteral("message")).toString(), QStringLiteral("Hello"));
    EXPECT_FALSE(message.contains(QStringLiteral("email")));
}
