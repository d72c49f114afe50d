/*
 * Checks mails as plain text, without a server: giftMail and signInMail compose a message in the
 * wanted language, and mailText turns a message into a complete mail with headers and CRLF line
 * ends. Sender, time and message id are passed in, so the expected text is fixed.
 */
#include <gtest/gtest.h>

#include "gift/gift_mail.h"
#include "gift/mail_text.h"

namespace verdany {
namespace {

TEST(GiftMailTest, AMailFileHasItsHeadersAndCrlfLinesAndItsSubjectEncodedWhenNotAscii) {
    const MailMessage mail = giftMail({.to = "bruno@example.com",
                                       .sender = "anna@example.com",
                                       .name = "Ficus",
                                       .message = "Curala bene\nCiao",
                                       .code = "AbCdEfGhIjK_-1",
                                       .language = "it"});
    // 1'800'000'000 seconds after the epoch are Friday 15 January 2027, 08:00 UTC, the date
    // expected below. The domain of the Message-ID comes from the sender's address.
    const std::string text = mailText(mail, "regali@verdany.example", 1'800'000'000, "id1");
    EXPECT_TRUE(text.starts_with("From: Verdany <regali@verdany.example>\r\nTo: <bruno@example.com>\r\n"))
        << text;
    EXPECT_NE(text.find("Subject: Una pianta ti aspetta su Verdany\r\n"), std::string::npos);
    EXPECT_NE(text.find("Date: Fri, 15 Jan 2027 08:00:00 +0000\r\n"), std::string::npos);
    EXPECT_NE(text.find("Message-ID: <id1@verdany.example>\r\n"), std::string::npos);
    EXPECT_NE(text.find("anna@example.com ti ha regalato la pianta «Ficus»"), std::string::npos);
    EXPECT_NE(text.find("«Curala bene\r\nCiao»"), std::string::npos);
    EXPECT_NE(text.find("verdany://gift?c=AbCdEfGhIjK_-1\r\n"), std::string::npos);
    // The text begins with "From:", so no line feed stands at position 0 and `at - 1` stays in
    // range.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ASSERT_EQ(text[at - 1], '\r') << "a bare line feed at " << at;
    }

    // The region in "en-GB" does not matter for the choice of English. The body still has bare
    // line feeds at this stage; mailText makes them CRLF.
    const MailMessage english = signInMail("anna@example.com", "tok", "en-GB", 15);
    EXPECT_EQ(english.subject, "Your Verdany sign-in link");
    EXPECT_NE(english.body.find("verdany://account?t=tok\n"), std::string::npos);
    // In UTF-8 the é takes two bytes, so "Perché" is 7 bytes: two groups of three and one left
    // over, hence the `==` at the end.
    const std::string accented = mailText({.to = "a@b.c", .subject = "Perché", .body = "x"}, "r@s.t", 0, "i");
    EXPECT_NE(accented.find("Subject: =?UTF-8?B?UGVyY2jDqQ==?=\r\n"), std::string::npos) << accented;
}

}  // namespace
}  // namespace verdany
