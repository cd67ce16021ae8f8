/*
 * Turns a JSON error reply into the exception's text, checking the kind of each value before
 * reading it as text.
 */
#include <json/value.h>

#include "codefromybimport/ybexception.h"
#include "zbase/textconversion.h"

namespace ZSQLTEST
{
YbExceptionImpl::YbExceptionImpl(const Json::Value& irValue)
{
    if (!irValue.isObject()) return;
    if (!irValue.isMember("error") && !irValue.isMember("error_code") && !irValue.isMember("error_msg")) return;
    // A missing "error" reads as a null value, so a reply with only "error_code" gives the message
    // ":".
    const Json::Value& lError = irValue["error"];
    std::string lType, lMessage;
    if (lError.isObject())
    {
        if (lError["type"].isString()) lType = lError["type"].asString();
        if (lError["message"].isString()) lMessage = lError["message"].asString();
    }
    mMessage = ZBase::UTF8ToWideChar(lType + ":" + lMessage, false).str();
}
}  // namespace ZSQLTEST
