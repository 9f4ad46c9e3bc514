// The SOAP packets of the service: a writer of SOAP 1.1 request envelopes and
// an evaluator of replies over expat. The bytes travel elsewhere.
//
// A request is the operation's element in the method namespace with one child
// per parameter, in the order added, each holding its escaped value. A reply
// is an envelope whose body holds one element (the operation's response)
// whose children, in order, are the reply values: value 0 is the status.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace beacon
{
// Error codes of the evaluator (recorded with BC_CONNECTIONERROR).
enum SoapError : long
{
    kSoapOk = 0,
    kSoapMalformedReply = 20001, // not well-formed XML (also an empty or cut-off body)
    kSoapNotEnvelope = 20002,    // well-formed, but no SOAP envelope with a body
    kSoapFault = 20003,          // the body holds a SOAP Fault
    kSoapNoValues = 20004,       // the response carries no status value
};

constexpr const char* kSoapEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

class SoapPacket
{
public:
    void SetMethod(std::string name, std::string methodNamespace);
    void SetAction(std::string action) { this->action = std::move(action); }
    void AddParameter(std::string name, std::string value);

    // The UTF-8 request envelope.
    std::string BuildRequest() const;
    const std::string& Action() const { return action; }

    // 0, or a SoapError; the values are read afresh on success and emptied on failure.
    long EvaluateReply(const std::string& body);
    // The number of values after value 0.
    int ExtraValueCount() const { return values.empty() ? 0 : static_cast<int>(values.size()) - 1; }
    const std::string& Value(int index) const;
    // The fault's text (faultstring) after kSoapFault.
    const std::string& FaultText() const { return faultText; }

    // Escapes & < > " ' for element text.
    static std::string Escape(const std::string& text);

private:
    std::string method;
    std::string methodNamespace;
    std::string action;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::vector<std::string> values;
    std::string faultText;
};
} // namespace beacon
