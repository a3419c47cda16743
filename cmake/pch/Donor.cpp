// The target that compiles a precompiled header set; other targets reuse it.
