def judge(session, name, args):
    return True, "screen " + name, ""
