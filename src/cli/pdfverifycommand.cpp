#include "pdfverifycommand.h"
#include "output.h"

#include "core/session.h"
#include "printing/checkcode.h"
#include "records/pdfverify.h"

using namespace Qt::StringLiterals;

namespace PdfVerifyCommand {

bool isPdfArgument(const QString &argument)
{
    return argument.endsWith(u".pdf"_s, Qt::CaseInsensitive);
}

int run(const ExchangeArgs &args)
{
    const std::unique_ptr<Session> session = openSession(args, false);
    if (!session)
        return 1;
    QString error;
    const std::optional<QByteArray> secret = CheckCode::installationSecret(args.home, &error);
    if (!secret) {
        CliOutput::err(error);
        return 1;
    }
    const PdfVerify::LookUp lookUp = PdfVerify::registerLookUp(session->database(), *secret, session->user.number);
    bool allCurrent = true;
    for (const QString &file : args.files) {
        const PdfVerify::FileResult r = PdfVerify::checkFile(file, lookUp);
        CliOutput::out(file + u"："_s);
        if (!r.error.isEmpty())
            CliOutput::err(r.error);
        else
            CliOutput::out(PdfVerify::describe(r));
        allCurrent = allCurrent && r.allCurrent();
    }
    return allCurrent ? 0 : 1;
}

} // namespace PdfVerifyCommand
