"""What every endpoint of the studio's web services answers with."""


class Reply:
    def __init__(self, body=b"", content_type="text/plain", status=200, headers=None):
        self.body = body if isinstance(body, bytes) else body.encode("utf-8")
        self.content_type = content_type
        self.status = status
        self.headers = headers or {}
