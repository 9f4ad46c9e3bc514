#include "Soap.h"

#include <expat.h>

#include <cstring>
#include <memory>

namespace beacon
{
namespace
{
constexpr char kNamespaceSeparator = ' ';

struct ParserDeleter
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Where the walk through the reply stands.
struct ReplyWalk
{
    int depth = 0;
    bool envelope = false;
    bool body = false;
    bool fault = false;
    bool response = false; // inside the body's first element
    int responseDepth = 0;
    bool inValue = false;
    bool inFaultString = false;
    std::vector<std::string> values;
    std::string faultText;
};

bool IsSoap(const char* name, const char* local)
{
    const std::size_t length = std::strlen(kSoapEnvelopeNamespace);
    return std::strncmp(name, kSoapEnvelopeNamespace, length) == 0 && name[length] == kNamespaceSeparator &&
           std::strcmp(name + length + 1, local) == 0;
}

const char* LocalName(const char* name)
{
    const char* space = std::strrchr(name, kNamespaceSeparator);
    return space ? space + 1 : name;
}

void XMLCALL Start(void* user, const XML_Char* name, const XML_Char**)
{
    auto* walk = static_cast<ReplyWalk*>(user);
    ++walk->depth;
    if (walk->depth == 1)
        walk->envelope = IsSoap(name, "Envelope");
    else if (walk->depth == 2 && walk->envelope && !walk->body && IsSoap(name, "Body"))
        walk->body = true;
    else if (walk->depth == 3 && walk->body && !walk->response && !walk->fault)
    {
        if (IsSoap(name, "Fault"))
            walk->fault = true;
        else
        {
            walk->response = true;
            walk->responseDepth = walk->depth;
        }
    }
    else if (walk->response && walk->depth == walk->responseDepth + 1)
    {
        walk->values.emplace_back();
        walk->inValue = true;
    }
    else if (walk->fault && walk->depth == 4 && std::strcmp(LocalName(name), "faultstring") == 0)
        walk->inFaultString = true;
}

void XMLCALL End(void* user, const XML_Char*)
{
    auto* walk = static_cast<ReplyWalk*>(user);
    if (walk->response && walk->depth == walk->responseDepth + 1)
        walk->inValue = false;
    if (walk->fault && walk->depth == 4)
        walk->inFaultString = false;
    if (walk->depth == walk->responseDepth && walk->response)
        walk->responseDepth = -1; // later elements of the body are not read
    --walk->depth;
}

void XMLCALL Text(void* user, const XML_Char* text, int length)
{
    auto* walk = static_cast<ReplyWalk*>(user);
    if (walk->inValue && walk->depth == walk->responseDepth + 1)
        walk->values.back().append(text, length);
    else if (walk->inFaultString)
        walk->faultText.append(text, length);
}
} // namespace

void SoapPacket::SetMethod(std::string name, std::string ns)
{
    method = std::move(name);
    methodNamespace = std::move(ns);
}

void SoapPacket::AddParameter(std::string name, std::string value)
{
    parameters.emplace_back(std::move(name), std::move(value));
}

std::string SoapPacket::Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\r': out += "&#13;"; break; // kept through the parser's line-end rule
        default: out += c;
        }
    }
    return out;
}

std::string SoapPacket::BuildRequest() const
{
    std::string packet = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    packet += "<soap:Envelope xmlns:soap=\"";
    packet += kSoapEnvelopeNamespace;
    packet += "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n<soap:Body>\n<m:";
    packet += method + " xmlns:m=\"" + Escape(methodNamespace) + "\">\n";
    for (const auto& [name, value] : parameters)
        packet += "<" + name + ">" + Escape(value) + "</" + name + ">\n";
    packet += "</m:" + method + ">\n</soap:Body>\n</soap:Envelope>\n";
    return packet;
}

long SoapPacket::EvaluateReply(const std::string& body)
{
    values.clear();
    faultText.clear();
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreateNS("UTF-8", kNamespaceSeparator));
    if (!parser)
        return kSoapMalformedReply;
    ReplyWalk walk;
    XML_SetUserData(parser.get(), &walk);
    XML_SetElementHandler(parser.get(), Start, End);
    XML_SetCharacterDataHandler(parser.get(), Text);
    if (XML_Parse(parser.get(), body.data(), static_cast<int>(body.size()), /*isFinal=*/1) != XML_STATUS_OK)
        return kSoapMalformedReply;
    if (!walk.envelope || !walk.body)
        return kSoapNotEnvelope;
    if (walk.fault)
    {
        faultText = std::move(walk.faultText);
        return kSoapFault;
    }
    if (walk.values.empty())
        return kSoapNoValues;
    values = std::move(walk.values);
    return kSoapOk;
}

const std::string& SoapPacket::Value(int index) const
{
    static const std::string empty;
    return index >= 0 && index < static_cast<int>(values.size()) ? values[index] : empty;
}
} // namespace beacon
