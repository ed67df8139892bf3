#include "contacts/contacts.h"

#include <cctype>
#include <climits>

const char endOfList[] = "END|||OF|||LIST";

ContactTable list;

void closeList() {
  if (list.closed_) return;
  person& end = addContact();
  end.notify = 0;
  end.name << endOfList;
  end.uin = 0;
  // Set last, because addContact on a closed table inserts before its last record.
  list.closed_ = true;
}

int32_t convertUin(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  // Past the 32-bit range the value is clamped, however many digits follow.
  long long magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*text - '0');
  const long long value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool parseUin(const char* word, int32_t* uin) {
  const char* at = word;
  while (std::isspace(static_cast<unsigned char>(*at))) ++at;
  if (*at == '+' || *at == '-') ++at;
  if (!std::isdigit(static_cast<unsigned char>(*at))) return false;
  while (std::isdigit(static_cast<unsigned char>(*at))) ++at;
  if (*at != '\0') return false;
  *uin = convertUin(word);
  return true;
}
