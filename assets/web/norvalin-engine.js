// The browser test is not available in this version yet.
"use strict";
