#include "verifycommands.h"

#include "core/session.h"
#include "exchangecommands.h"
#include "output.h"
#include "printing/checkcode.h"
#include "records/codeverify.h"

using namespace Qt::StringLiterals;

using CliOutput::err;
using CliOutput::out;

int verifyCodes(const VerifyArgs &a)
{
    const QStringList codes = CodeVerify::splitTyped(a.items.join(u' '));
    if (codes.isEmpty()) {
        err(u"usage: qindral-cli verify [--home DIR] [--user U] CODE...\n"
            "(with --user, the password of U: one line of standard input)"_s);
        return 2;
    }
    const std::unique_ptr<Session> session = openSession(ExchangeArgs{a.home, a.user, {}, {}, {}, {}}, false);
    if (!session)
        return 1;
    QString error;
    const auto secret = CheckCode::installationSecret(a.home, &error);
    if (!secret) {
        err(error);
        return 1;
    }
    bool allCurrent = true;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const CodeVerify::Result r = CodeVerify::lookUp(session->database(), *secret, codes[i], session->user.number);
        if (i > 0)
            out(QString());
        out(CodeVerify::describe(r));
        allCurrent = allCurrent && r.current;
    }
    return allCurrent ? 0 : 1;
}
