// An attribute's type and size, as BNode::GetAttrInfo() gives them.
#pragma once

#include <SupportDefs.h>

typedef struct attr_info {
  uint32 type;
  off_t size;  // the type bytes not counted
} attr_info;
